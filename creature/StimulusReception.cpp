// How a creature takes a stimulus: its 99 gene-defined records, what a
// received stimulus does to its brain and chemistry, and the rule that turns
// a change of a drive chemical into reward or punishment for its decisions.
#include <algorithm>

#include "common/BasicException.h"

#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "creature/Creature.h"
#include "creature/Genome.h"
#include "creature/LifeFaculty.h"
#include "creature/LinguisticFaculty.h"
#include "creature/MotorFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "world/World.h"

namespace {

constexpr int kStimulusGeneType = 2;
constexpr int kStimulusGeneSubtype = 0;
constexpr int kCreatureGeneSubtypes = 9;
// Chemical numbers run from 0 to 255, and 0 means none.
constexpr int kChemicalTableSize = 256;
// A stimulus stronger than this forces the choice instead of feeding it.
constexpr float kForcingStrength = 1.0f;
constexpr int kNameVocabulary = LinguisticFaculty::kPersonal;
const std::string kSynchronousLearning = "engine_synchronous_learning";

// The setting; a value that is not an integer becomes the integer 0.
int SynchronousLearning() {
    World* world = theAppHost().GetWorld();
    // Without a world the answer is 0, which makes AdjustDriveChemical teach without comparing
    // scripts.
    if (!world)
        return 0;
    SKIVVar& setting = world->GetGameVariable(kSynchronousLearning);
    setting.ClearIfStale();
    if (setting.GetType() != SKIVVar::typeInteger)
        setting.SetInteger(0);
    return setting.GetInteger();
}

std::string ReadMoniker(const Genome& genome, std::size_t offset) {
    std::string moniker;
    const std::uint8_t* bytes = genome.GetBytes();
    // The moniker ends at its field size, at the end of the genome or at a zero byte, whichever
    // comes first. The length is tested before the byte is read, so a genome that is too short
    // gives an empty moniker.
    for (std::size_t at = offset; at < offset + Genome::kParentMonikerSize && at < genome.GetLength() && bytes[at];
         ++at)
        moniker.push_back(static_cast<char>(bytes[at]));
    return moniker;
}

}  // namespace

// Each gene found fills the record its first byte names. If two genes name the same number, the
// later one overwrites the earlier; a record no gene names keeps what it had.
void SensoryFaculty::ReadFromGenome(Genome& genome) {
    ReadLineage(genome);
    // Puts the search back to the start, so that the genes are looked through from the first one.
    genome.Reset();
    while (genome.FindNextGene(kStimulusGeneType, kStimulusGeneSubtype, kCreatureGeneSubtypes, SwitchOnAtStage)) {
        const int number = genome.ReadByte(0, Stimulus::kNumberCount - 1);
        m_stimuli[static_cast<std::size_t>(number)].ReadFromGene(genome);
    }
}

void SensoryFaculty::ReadLineage(Genome& genome) {
    Creature* creature = GetCreature();
    // The creature's own moniker is preferred, and the genome's is used only when there is no
    // creature.
    m_lineage[0] = creature ? creature->GetMoniker() : genome.GetMoniker();
    m_lineage[1] = ReadMoniker(genome, Genome::kMumMonikerOffset);
    m_lineage[2] = ReadMoniker(genome, Genome::kDadMonikerOffset);
    m_lineageKnown = true;
}

// The lineage is worked out on first demand and then kept. Without a creature it is returned as it
// stands and not marked as known, so a later call can still fill it.
const std::array<std::string, 3>& SensoryFaculty::GetLineage() {
    if (m_lineageKnown)
        return m_lineage;
    Creature* creature = GetCreature();
    if (!creature)
        return m_lineage;
    // Read from an archive: the genes tell the parents again.
    try {
        Genome genome(creature->genomeStore, 0, creature->GetSex(), static_cast<std::uint8_t>(creature->GetLifeStage()),
                      creature->GetVariant());
        ReadLineage(genome);
    } catch (const BasicException&) {
        // If the genes cannot be read, the creature's own moniker is still set. Marking the
        // lineage as known keeps every later call from trying the genome again.
        m_lineage[0] = creature->GetMoniker();
        m_lineageKnown = true;
    }
    return m_lineage;
}

// Writes the circumstances of this event into the creature's own record and processes it. The
// noun, verb, text and chemicals stay as the gene set them. Numbers outside 0-98 are ignored.
void SensoryFaculty::Stimulate(const AgentHandle& source, int stimulus, int script, float strength, bool noLearning) {
    if (stimulus < 0 || stimulus >= Stimulus::kNumberCount)
        return;
    Stimulus& record = m_stimuli[static_cast<std::size_t>(stimulus)];
    record.source = source;
    record.target = m_creature;
    record.scriptNumber = script;
    record.strengthMultiplier = strength;
    record.noLearning = noLearning;
    // Processing may reach this record again (speech that answers speech):
    // a record with a text is taken as a copy. Without one, processing
    // starts no script and hears nothing, so the record cannot change
    // under it.
    if (record.text.empty()) {
        ProcessStimulus(record);
        return;
    }
    const Stimulus copy = record;
    ProcessStimulus(copy);
}

// Applies a stimulus in a fixed order: life state, hearing, noun and verb, then chemicals. A dead
// creature takes nothing.
void SensoryFaculty::ProcessStimulus(const Stimulus& stimulus) {
    Creature* creature = GetCreature();
    if (!creature || !creature->HasFaculties())
        return;
    LifeFaculty& life = creature->GetLifeFaculty();
    const int state = life.GetState();
    if (state == LifeFaculty::kDead)
        return;
    float nounStrength = stimulus.nounStrength;
    float verbStrength = stimulus.verbStrength;
    if (state == LifeFaculty::kAsleep || state == LifeFaculty::kDreaming || state == LifeFaculty::kUnconscious) {
        if (!(stimulus.flags & Stimulus::kReachesSleepers)) {
            // A sleeping or dreaming creature wakes when the text is exactly its own name, but the
            // rest of the stimulus is still dropped. An unconscious one is not woken. The test for
            // an empty text keeps a missing name from matching.
            if (state != LifeFaculty::kUnconscious && !stimulus.text.empty() &&
                stimulus.text == creature->GetLinguisticFaculty().GetWord(kNameVocabulary, 0))
                life.SetAsleep(false);
            return;
        }
        // Halving comes before the comparison with the forcing strength: a noun of 1.6 would force
        // attention in a waking creature, but at 0.8 only feeds the neuron here. The chemical
        // amounts are not halved.
        nounStrength /= 2.0f;
        verbStrength /= 2.0f;
    }
    creature->GetLinguisticFaculty().Hear(stimulus.source, stimulus.text, stimulus.verbId, stimulus.nounId);
    // Hearing may end in a script that kills the creature.
    if (!creature->HasFaculties())
        return;

    Brain& brain = creature->GetBrain();
    MotorFaculty& motor = creature->GetMotorFaculty();
    // A strength of exactly 1 still feeds the neuron, and 0 does neither.
    if (nounStrength > kForcingStrength)
        motor.SetForcedAttention(stimulus.nounId);
    else if (nounStrength != 0.0f)
        brain.AddNeuronInput("noun", stimulus.nounId, nounStrength);
    if (verbStrength > kForcingStrength)
        motor.SetForcedDecision(stimulus.verbId);
    else if (verbStrength != 0.0f)
        brain.AddNeuronInput("verb", GetDecisionForActionScript(stimulus.verbId), verbStrength);

    for (int pair = 0; pair < Stimulus::kChemicalCount; ++pair) {
        const int chemical = stimulus.chemicals[static_cast<std::size_t>(pair)];
        if (chemical == 0)
            continue;
        const float amount =
            std::clamp(stimulus.strengthMultiplier * stimulus.amounts[static_cast<std::size_t>(pair)], -1.0f, 1.0f);
        // The flag moves up one bit for each chemical, from 0x10 for the first to 0x80 for the
        // fourth. noLearning switches teaching off for all four at once.
        const bool teaches = !(stimulus.flags & (Stimulus::kFirstNoTeachFlag << pair)) && !stimulus.noLearning;
        if (teaches)
            AdjustDriveChemical(chemical, amount, stimulus.scriptNumber, stimulus.source);
        else
            AdjustChemical(chemical, amount);
    }
}

void SensoryFaculty::AdjustChemical(int chemical, float amount) {
    Creature* creature = GetCreature();
    // The range is checked here because Biochemistry::AddChemical turns away only 0 and uses other
    // numbers directly as an index.
    if (!creature || !creature->HasFaculties() || chemical <= 0 || chemical >= kChemicalTableSize)
        return;
    creature->GetBiochemistry().AddChemical(chemical, amount);
}

// The chemical changes in any case; what follows decides whether the brain learns from it. A null
// source or a chemical that is no drive teaches nothing.
void SensoryFaculty::AdjustDriveChemical(int chemical, float amount, int script, const AgentHandle& source) {
    AdjustChemical(chemical, amount);
    Creature* creature = GetCreature();
    if (!creature || !creature->HasFaculties() || chemical < 0 || chemical >= kChemicalTableSize || source.IsNull())
        return;
    const auto found = std::find(m_driveChemicals.begin(), m_driveChemicals.end(), chemical);
    if (found == m_driveChemicals.end())
        return;
    // The position in m_driveChemicals is the number of the drive and also of the neuron in "prox"
    // and "resp".
    const int drive = static_cast<int>(found - m_driveChemicals.begin());
    Brain& brain = creature->GetBrain();
    // In any state but awake the amount goes to "prox" instead of "resp", and the rule about the
    // expected script is not applied.
    if (creature->GetLifeFaculty().GetState() != LifeFaculty::kAwake) {
        brain.AddNeuronInput("prox", drive, amount);
        return;
    }
    AgentHandle from = source;
    const bool fromSelfOrPointer = from.GetAgentPointer() == creature || from.IsPointerAgent();
    // Stimuli from the creature itself or the pointer are exempt from the rule and teach whatever
    // script they come from.
    if (SynchronousLearning() == 1 && !fromSelfOrPointer) {
        // Only the agent acted on, running the script the decision expects
        // of it, teaches.
        const int expected = GetExpectedAgentScript(creature->GetMotorFaculty().GetDecision());
        // If the decision expects script 5 of the agent, a stimulus sent by script 6, or by script
        // 5 of another agent, changes the chemical but does not teach.
        if (expected == -1 || script == -1 || script != expected || from != creature->GetItAgent())
            return;
    }
    // The brain gets the amount asked for, not the change that took place: at a concentration of
    // 0.9, adding 0.5 stops at 1, yet 0.5 is fed in.
    brain.AddNeuronInput("resp", drive, amount);
}
