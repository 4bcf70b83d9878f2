/*
 * Builds stimuli from genes, delivers them to creatures and stores them in archives. ReadFromGene
 * turns gene bytes into strengths, a verb and chemical changes. Send walks the agent manager's
 * creatures, asks each whether the stimulus reaches it by the chosen mode, and passes it on to
 * that creature's SensoryFaculty. A stimulus with a number makes the creature use its own
 * gene-defined record, while one without a number is processed as it stands. Write and Read must
 * keep the same order of fields.
 */
#include "creature/Stimulus.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "common/OmbrelianArchive.h"
#include "creature/Creature.h"
#include "creature/FacultyCreature.h"
#include "creature/Genome.h"
#include "creature/SensoryFaculty.h"

namespace {

// Drive values: 255 is no chemical; the lowest 108 values name the top of the
// chemical table, the rest its start.
constexpr int kNoChemicalValue = 255;
constexpr int kLastHighValue = 107;
constexpr int kHighChemicalOffset = 148;
constexpr int kLowChemicalOffset = 107;

// Gene amounts: 0-248 over 124 steps per unit, 124 being no change.
constexpr int kMaxAmountByte = 248;
constexpr float kAmountBytesPerUnit = 124.0f;

// The receiving creature's own senses decide, not the source's. A mode outside the four, such as
// the initial -1, reaches nobody.
bool Reaches(Agent& creature, const Stimulus& stimulus) {
    switch (stimulus.mode) {
    case Stimulus::kHeard: return creature.CanHear(stimulus.source);
    case Stimulus::kSeen: return creature.CanSee(stimulus.source);
    case Stimulus::kTouched: return creature.IsTouching(stimulus.source);
    case Stimulus::kTargetOnly: return stimulus.target.GetAgentPointer() == &creature;
    default: return false;
    }
}

}  // namespace

int Stimulus::ChemicalOfDriveValue(int value) {
    // 255 has to be caught first, since the last line would turn it into chemical 148. The two
    // ranges join without overlap: 107 gives 255, 108 gives 1 and 254 gives 147.
    if (value == kNoChemicalValue)
        return 0;
    if (value <= kLastHighValue)
        return value + kHighChemicalOffset;
    return value - kLowChemicalOffset;
}

// The genome is read forward byte by byte, so the order of the reads is the layout of the gene.
void Stimulus::ReadFromGene(Genome& genome) {
    nounStrength = static_cast<float>(genome.ReadByte(0, 255)) / 255.0f;
    const int verb = genome.ReadByte(0, 255);
    // 255 stands for no verb and becomes -1, the same value a new stimulus starts with.
    verbId = verb == 255 ? -1 : verb;
    // The gene carries no verb strength. With 0, ProcessStimulus neither forces a decision nor
    // feeds the verb neuron.
    verbStrength = 0.0f;
    // The value is dropped, but the read moves the genome on; without it the flags and all
    // chemicals would be taken one byte too early.
    genome.ReadByte(0, 255);  // unused
    flags = static_cast<unsigned char>(genome.ReadByte(0, 255));
    for (int i = 0; i < kChemicalCount; ++i) {
        chemicals[static_cast<std::size_t>(i)] = ChemicalOfDriveValue(genome.ReadByte(0, 255));
        // Byte 0 gives -1, 124 gives 0, 186 gives 0.5 and 248 gives 1.
        amounts[static_cast<std::size_t>(i)] =
            static_cast<float>(genome.ReadByte(0, kMaxAmountByte)) / kAmountBytesPerUnit - 1.0f;
    }
}

void Stimulus::Send(bool nounFromSource) {
    // With kTargetOnly, without a valid source or when the caller declines, the noun set
    // beforehand stays.
    if (source.IsValid() && mode != kTargetOnly && nounFromSource)
        nounId = SensoryFaculty::GetCategoryOfAgent(source);
    AgentManager& manager = theAgentManager();
    // A stimulus may end in scripts that change the list: it is read afresh
    // at every step.
    for (unsigned index = 0; index < manager.GetCreatureCount(); ++index) {
        AgentHandle reached = manager.GetCreatureByIndex(index);
        // Whether it reaches the creature is asked first: most it does not.
        if (!reached.IsCreature() || !Reaches(*reached.GetAgentPointer(), *this))
            continue;
        Creature* made = AsCreature(*reached.GetAgentPointer());
        Creature& creature = made ? *made : reached.GetCreature();
        if (!creature.HasFaculties())
            continue;
        SensoryFaculty& senses = creature.GetSensoryFaculty();
        // With a number, only the source, script, multiplier and learning switch travel on; noun,
        // verb, text and chemicals come from the receiver's own record, so the same number can act
        // differently on two creatures.
        if (number >= 0)
            senses.Stimulate(source, number, scriptNumber, strengthMultiplier, noLearning);
        else
            senses.ProcessStimulus(*this);
    }
}

bool Stimulus::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(number));
    // The mode takes 16 bits in the archive, unlike the other integers, and Read has to fetch it
    // at that width.
    archive.WriteInt16(static_cast<int16_t>(mode));
    archive.WriteInt32(static_cast<int32_t>(scriptNumber));
    AgentHandle from = source, to = target;
    WriteAgentHandle(archive, from);
    WriteAgentHandle(archive, to);
    archive.WriteInt32(nounStrength);
    archive.WriteInt32(verbStrength);
    archive.WriteInt32(static_cast<int32_t>(nounId));
    archive.WriteInt32(static_cast<int32_t>(verbId));
    archive.WriteString(text);
    archive.WriteByte(flags);
    for (int i = 0; i < kChemicalCount; ++i) {
        archive.WriteInt32(static_cast<int32_t>(chemicals[static_cast<std::size_t>(i)]));
        archive.WriteInt32(amounts[static_cast<std::size_t>(i)]);
    }
    archive.WriteInt32(strengthMultiplier);
    archive.WriteInt32(static_cast<int32_t>(noLearning ? 1 : 0));
    return true;
}

bool Stimulus::Read(OmbrelianArchive& archive) {
    // Archives older than this are refused before the first read, so the stimulus keeps its former
    // values.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    int32_t value = 0;
    archive.ReadInt32(value);
    number = value;
    int16_t shortMode = 0;
    archive.ReadInt16(shortMode);
    mode = shortMode;
    archive.ReadInt32(value);
    scriptNumber = value;
    ReadAgentHandle(archive, source);
    ReadAgentHandle(archive, target);
    archive.ReadInt32(nounStrength);
    archive.ReadInt32(verbStrength);
    archive.ReadInt32(value);
    nounId = value;
    archive.ReadInt32(value);
    verbId = value;
    archive.ReadString(text);
    archive.ReadByte(flags);
    for (int i = 0; i < kChemicalCount; ++i) {
        archive.ReadInt32(value);
        chemicals[static_cast<std::size_t>(i)] = value;
        archive.ReadInt32(amounts[static_cast<std::size_t>(i)]);
    }
    archive.ReadInt32(strengthMultiplier);
    archive.ReadInt32(value);
    noLearning = value != 0;
    return true;
}
