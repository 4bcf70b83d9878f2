// The linguistic faculty's questions to its creature, answered from the
// creature's life faculty, drives, biochemistry, brain and motor faculty.
// The creature's senses do not yet know attention categories, opinions,
// the nearest listener or stimuli, and speech stimuli are not sent yet: until
// they do, those answer as for a creature that attends to nothing, has no
// opinions and sees no one, and the stimuli of speech go nowhere.
#include "agents/Agent.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "creature/LinguisticFaculty.h"
#include "creature/MotorFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/Brain.h"

namespace {

constexpr int kChemicalCount = 256;

// The creature with its faculties, or null.
Creature* Living(const AgentHandle& handle) {
    AgentHandle creature = handle;
    if (!creature.IsCreature())
        return nullptr;
    Creature& body = creature.GetCreature();
    return body.HasFaculties() ? &body : nullptr;
}

}  // namespace

LinguisticFaculty* LinguisticFaculty::Of(const AgentHandle& creature) {
    Creature* living = Living(creature);
    return living ? dynamic_cast<LinguisticFaculty*>(living->GetFaculty(Faculty::kLinguistic)) : nullptr;
}

const LinguisticFaculty* LinguisticFaculty::FacultyOf(const AgentHandle& creature) const { return Of(creature); }

int LinguisticFaculty::CreatureLifeState() const {
    Creature* creature = Living(m_creature);
    return creature ? creature->GetLifeFaculty().GetState() : LifeFaculty::kAwake;
}

int LinguisticFaculty::CreatureLifeStage() const {
    Creature* creature = Living(m_creature);
    return creature ? creature->GetLifeStage() : 0;
}

int LinguisticFaculty::CreatureGenus() const {
    AgentHandle creature = m_creature;
    return creature.IsValid() ? static_cast<int>(creature.GetAgent().classifier.Genus()) : 0;
}

int LinguisticFaculty::CreatureSex() const {
    Creature* creature = Living(m_creature);
    return creature ? creature->GetSex() : 1;
}

float LinguisticFaculty::CreatureDriveLevel(int drive) const {
    Creature* creature = Living(m_creature);
    return creature ? creature->GetDriveLevel(drive) : (drive >= 0 && drive < kDriveCount ? 0.0f : -1.0f);
}

float LinguisticFaculty::CreatureChemical(int chemical) const {
    Creature* creature = Living(m_creature);
    if (!creature || chemical < 0 || chemical >= kChemicalCount)
        return 0.0f;
    return creature->GetBiochemistry().GetChemical(chemical);
}

int LinguisticFaculty::CreatureDecision() const {
    Creature* creature = Living(m_creature);
    return creature ? creature->GetMotorFaculty().GetDecision() : -1;
}

int LinguisticFaculty::CreatureAttention() const { return -1; }

LinguisticFaculty::Opinion LinguisticFaculty::CreatureOpinionOf(const AgentHandle&) const { return {}; }

AgentHandle LinguisticFaculty::NearestListener() const { return AgentHandle(); }

DriveDecision LinguisticFaculty::RecalledDecision(int drive) const {
    Creature* creature = Living(m_creature);
    return creature ? creature->GetBrain().GetDriveDecision(drive) : DriveDecision{};
}

void LinguisticFaculty::AddBrainInput(std::string_view lobe, int neuron, float amount) {
    if (Creature* creature = Living(m_creature))
        creature->GetBrain().AddNeuronInput(lobe, neuron, amount);
}

void LinguisticFaculty::StimulateFrom(const AgentHandle&, int) {}

void LinguisticFaculty::SendSpeechStimulus(const std::string&, int, int) {}

int LinguisticFaculty::AttendToCreatureByIndex(int) { return -1; }

int LinguisticFaculty::AttendToCreature(const AgentHandle&) { return -1; }

int LinguisticFaculty::AttendToAgent(const AgentHandle&) { return -1; }

AgentHandle LinguisticFaculty::CategoryAgent(int) const { return AgentHandle(); }

void LinguisticFaculty::WakeUp() {
    if (Creature* creature = Living(m_creature))
        creature->GetLifeFaculty().SetAsleep(false);
}
