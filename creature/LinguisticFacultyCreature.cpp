// The linguistic faculty's questions to its creature, answered from the
// creature's life faculty, drives, biochemistry, brain, motor faculty and
// senses, and the stimuli it raises and sends as it hears and speaks.
#include "agents/Agent.h"
#include "creature/Creature.h"
#include "creature/FacultyCreature.h"
#include "creature/LifeFaculty.h"
#include "creature/LinguisticFaculty.h"
#include "creature/MotorFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/Stimulus.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/Brain.h"

namespace {

constexpr int kChemicalCount = 256;
// The stimuli of speech take no script, full strength, and teach.
constexpr int kNoScript = -1;
constexpr float kFullStrength = 1.0f;

// Any creature with its faculties, or null. Asked of the speaker by every
// hearer and of every creature when names are listed: read in place.
Creature* Living(const AgentHandle& handle) {
    Agent* agent = handle.GetAgentPointer();
    if (!agent || agent->garbaged || !(agent->typeWord & agentTypeCreature))
        return nullptr;
    Creature* body = AsCreature(*agent);
    // An agent of the creature kind but another class: the handle's own
    // access refuses it.
    if (!body)
        body = &handle.GetCreature();
    return body->HasFaculties() ? body : nullptr;
}

// The faculty's own creature with its faculties, or null: read in place,
// for the questions asked on every sentence heard.
Creature* Own(const AgentHandle& handle) {
    Creature* creature = LivingFacultyCreature(handle);
    return creature && creature->HasFaculties() ? creature : nullptr;
}

}  // namespace

LinguisticFaculty* LinguisticFaculty::Of(const AgentHandle& creature) {
    // A creature with faculties has all nine, each of its own class.
    Creature* living = Living(creature);
    return living ? &living->GetLinguisticFaculty() : nullptr;
}

const LinguisticFaculty* LinguisticFaculty::ListedFacultyOf(const AgentHandle& creature) {
    Agent* agent = creature.GetAgentPointer();
    if (!agent || agent->garbaged || !(agent->typeWord & agentTypeCreature))
        return nullptr;
    const Creature* body = AsCreature(*agent);
    return body && body->HasFaculties() ? &body->GetLinguisticFaculty() : nullptr;
}

const LinguisticFaculty* LinguisticFaculty::FacultyOf(const AgentHandle& creature) const { return Of(creature); }

int LinguisticFaculty::CreatureLifeState() const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetLifeFaculty().GetState() : LifeFaculty::kAwake;
}

int LinguisticFaculty::CreatureLifeStage() const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetLifeStage() : 0;
}

int LinguisticFaculty::CreatureGenus() const {
    AgentHandle creature = m_creature;
    return creature.IsValid() ? static_cast<int>(creature.GetAgent().classifier.Genus()) : 0;
}

int LinguisticFaculty::CreatureSex() const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetSex() : 1;
}

float LinguisticFaculty::CreatureDriveLevel(int drive) const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetDriveLevel(drive) : (drive >= 0 && drive < kDriveCount ? 0.0f : -1.0f);
}

float LinguisticFaculty::CreatureChemical(int chemical) const {
    Creature* creature = Own(m_creature);
    if (!creature || chemical < 0 || chemical >= kChemicalCount)
        return 0.0f;
    return creature->GetBiochemistry().GetChemical(chemical);
}

int LinguisticFaculty::CreatureDecision() const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetMotorFaculty().GetDecision() : -1;
}

int LinguisticFaculty::CreatureAttention() const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetMotorFaculty().GetAttention() : -1;
}

LinguisticFaculty::Opinion LinguisticFaculty::CreatureOpinionOf(const AgentHandle& agent) const {
    Opinion opinion;
    if (Creature* creature = Own(m_creature))
        creature->GetSensoryFaculty().GetFriendOrFoe(agent, opinion.like, opinion.second);
    return opinion;
}

AgentHandle LinguisticFaculty::NearestListener() const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetSensoryFaculty().GetNearestCreatureOrPointer() : AgentHandle();
}

DriveDecision LinguisticFaculty::RecalledDecision(int drive) const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetBrain().GetDriveDecision(drive) : DriveDecision{};
}

void LinguisticFaculty::AddBrainInput(std::string_view lobe, int neuron, float amount) {
    if (Creature* creature = Own(m_creature))
        creature->GetBrain().AddNeuronInput(lobe, neuron, amount);
}

void LinguisticFaculty::StimulateFrom(const AgentHandle& speaker, int stimulus) {
    if (Creature* creature = Own(m_creature))
        creature->GetSensoryFaculty().Stimulate(speaker, stimulus, kNoScript, kFullStrength, false);
}

void LinguisticFaculty::SendSpeechStimulus(const std::string& text, int verb, int noun) {
    if (!Own(m_creature))
        return;
    // Taken by each hearer as it is, without a record of its own.
    Stimulus speech;
    speech.number = -1;
    speech.mode = Stimulus::kHeard;
    speech.source = m_creature;
    speech.verbId = verb;
    speech.nounId = noun;
    speech.text = text;
    speech.Send(false);
}

int LinguisticFaculty::AttendToCreatureByIndex(int index) {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetSensoryFaculty().AttendToCreatureByIndex(index) : -1;
}

int LinguisticFaculty::AttendToCreature(const AgentHandle& other) {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetSensoryFaculty().AttendToCreature(other) : -1;
}

int LinguisticFaculty::AttendToAgent(const AgentHandle& agent) {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetSensoryFaculty().AttendToAgent(agent) : -1;
}

AgentHandle LinguisticFaculty::CategoryAgent(int category) const {
    Creature* creature = Own(m_creature);
    return creature ? creature->GetSensoryFaculty().GetCategoryAgent(category) : AgentHandle();
}

void LinguisticFaculty::WakeUp() {
    if (Creature* creature = Own(m_creature))
        creature->GetLifeFaculty().SetAsleep(false);
}
