/*
 * Keeps the handle that ties a faculty to its creature: set, cleared, and archived as the first
 * item, ahead of whatever a derived class adds after calling the base Write or Read.
 */
#include "creature/Faculty.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

static PersistantObject* MakeFaculty() { return new Faculty; }
static int facultyRegistration = ClassRegistry::Register("Faculty", MakeFaculty);

const char* Faculty::GetClassName() const { return "Faculty"; }

Faculty::~Faculty() = default;

bool Faculty::Write(OmbrelianArchive& archive) const {
    AgentHandle creature = m_creature;
    WriteAgentHandle(archive, creature);
    return true;
}

bool Faculty::Read(OmbrelianArchive& archive) {
    // Refused before anything is read, so m_creature keeps its value.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    ReadAgentHandle(archive, m_creature);
    return true;
}

void Faculty::SetCreature(AgentHandle creature) { m_creature = std::move(creature); }

void Faculty::ClearCreature() { m_creature = AgentHandle(); }
