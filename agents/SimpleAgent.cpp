/*
 * Adds a remembered normal plane to what Agent does. The building constructor makes the image
 * first and then records the plane, and SetPlane changes the remembered and the physical plane
 * together. Write and Read put the plane straight after Agent's own data, so their order must
 * match.
 */
#include "agents/SimpleAgent.h"

#include "common/ClassRegistry.h"
#include "common/FilePath.h"
#include "common/OmbrelianArchive.h"

namespace {
PersistantObject* MakeSimpleAgent() { return new SimpleAgent; }
const int simpleAgentRegistration = ClassRegistry::Register("SimpleAgent", MakeSimpleAgent);
}  // namespace

SimpleAgent::SimpleAgent() {
    // An agent whose base construction reported an error keeps the type word it has.
    if (constructionError.empty())
        typeWord = agentTypeAgent | agentTypeSimple;
}

SimpleAgent::SimpleAgent(int family, int genus, int species, int uniqueIdentifier, const FilePath& spriteFile,
                         int imageCount, int firstImage, int plane, bool cloned) {
    Guarded(
        [&] {
            classifier = Classifier(static_cast<uint32_t>(family), static_cast<uint32_t>(genus),
                                    static_cast<uint32_t>(species), 0);
            uniqueId = uniqueIdentifier;
            typeWord = agentTypeAgent | agentTypeSimple;
            // Stays 0 while the image is made, so a throw from CreateImage leaves no plane
            // recorded.
            m_normalPlane = 0;
            CreateImage(spriteFile, imageCount, firstImage, plane, cloned);
            m_normalPlane = plane;
            InitialisePickupTables();
            TakeSizeFromImage();
        },
        "NLE0008: Unknown exception caught in simple agent constructor");
}

SimpleAgent::~SimpleAgent() = default;

bool SimpleAgent::Write(OmbrelianArchive& archive) const {
    if (!Agent::Write(archive))
        return false;
    archive.WriteInt32(static_cast<int32_t>(m_normalPlane));
    return true;
}

bool SimpleAgent::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Agent::Read(archive))
        return false;
    int32_t plane = 0;
    archive.ReadInt32(plane);
    m_normalPlane = plane;
    return true;
}

// The part is ignored: the plane applies to the whole agent.
void SimpleAgent::SetPlane(int plane, int part) {
    m_normalPlane = plane;
    ChangePhysicalPlane(plane);
}

// The position plays no part; the action returned is the one in force after the cycle advances.
int SimpleAgent::ClickAction(int x, int y) {
    AdvanceClickCycle();
    return clickAction;
}
