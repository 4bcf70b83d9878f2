// The linguistic faculty's questions to its creature. The creature answers
// its life stage, sex and genus; its life faculty, drives, chemistry, brain
// and senses are not reachable from the creature yet, so until they are
// these answer as for a creature that is awake, needs nothing, attends to
// nothing and has no opinions, and the stimuli of speech go nowhere; and
// since the creature does not hold this faculty yet, no creature answers
// for another's words.
#include "agents/Agent.h"
#include "creature/Creature.h"
#include "creature/LinguisticFaculty.h"

namespace {

constexpr int kAwake = 1;

}  // namespace

int LinguisticFaculty::CreatureLifeState() const { return kAwake; }

int LinguisticFaculty::CreatureLifeStage() const {
    AgentHandle creature = m_creature;
    return creature.IsCreature() ? creature.GetCreature().GetLifeStage() : 0;
}

int LinguisticFaculty::CreatureGenus() const {
    AgentHandle creature = m_creature;
    return creature.IsValid() ? static_cast<int>(creature.GetAgent().classifier.Genus()) : 0;
}

int LinguisticFaculty::CreatureSex() const {
    AgentHandle creature = m_creature;
    return creature.IsCreature() ? creature.GetCreature().GetSex() : 1;
}

float LinguisticFaculty::CreatureDriveLevel(int drive) const { return drive >= 0 && drive < kDriveCount ? 0.0f : -1.0f; }

float LinguisticFaculty::CreatureChemical(int) const { return 0.0f; }

int LinguisticFaculty::CreatureDecision() const { return -1; }

int LinguisticFaculty::CreatureAttention() const { return -1; }

LinguisticFaculty::Opinion LinguisticFaculty::CreatureOpinionOf(const AgentHandle&) const { return {}; }

AgentHandle LinguisticFaculty::NearestListener() const { return AgentHandle(); }

DriveDecision LinguisticFaculty::RecalledDecision(int) const { return DriveDecision{}; }

void LinguisticFaculty::AddBrainInput(std::string_view, int, float) {}

void LinguisticFaculty::StimulateFrom(const AgentHandle&, int) {}

void LinguisticFaculty::SendSpeechStimulus(const std::string&, int, int) {}

int LinguisticFaculty::AttendToCreatureByIndex(int) { return -1; }

int LinguisticFaculty::AttendToCreature(const AgentHandle&) { return -1; }

int LinguisticFaculty::AttendToAgent(const AgentHandle&) { return -1; }

AgentHandle LinguisticFaculty::CategoryAgent(int) const { return AgentHandle(); }

void LinguisticFaculty::WakeUp() {}

LinguisticFaculty* LinguisticFaculty::Of(const AgentHandle&) { return nullptr; }

const LinguisticFaculty* LinguisticFaculty::FacultyOf(const AgentHandle& creature) const { return Of(creature); }
