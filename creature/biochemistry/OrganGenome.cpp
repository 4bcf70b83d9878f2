// How an organ reads its receptor, reaction and emitter genes: those that
// follow the walker's position up to the next organ gene and switch on at the
// stage being expressed. A receptor of organ 3 controls the rate of the
// reaction read last before it.
#include <algorithm>

#include "creature/Genome.h"
#include "creature/biochemistry/BiochemistryGenes.h"
#include "creature/biochemistry/Organ.h"

using namespace biochemistry_genes;

namespace {
// The tissue given to a reaction-rate receptor that comes before any reaction gene.
constexpr int kNoReaction = -1;
constexpr int kMaxLocusOrgan = 3;
// One less than for receptors: an emitter gene cannot name organ 3, the reactions.
constexpr int kMaxEmitterOrgan = 2;
// Amounts are read from 1 upwards, so no reactant or product has an amount of zero.
constexpr int kMinAmount = 1;
constexpr int kMaxAmount = 16;

float ReadOrganProportion(Genome& genome) { return static_cast<float>(genome.ReadByte(0, 255)) / kByteScale; }
int ReadWhole(Genome& genome) { return genome.ReadByte(0, 255); }
float ReadAmount(Genome& genome) { return static_cast<float>(genome.ReadByte(kMinAmount, kMaxAmount)); }
}  // namespace

// Receptors and reactions are read in one interleaved walk, emitters in a second one from the same
// start. Nothing is cleared first, so a further call adds to what the organ holds, up to the
// limits. Given receptor A, reaction 0, receptors B and C, then reaction 1, a receptor of organ 3
// gets tissue -1 if it is A, and 0 if it is B or C.
void Organ::ReadFromGenome(Genome& genome) {
    genome.StoreMark();
    int reactionIndex = kNoReaction;
    while (true) {
        // Each round starts here twice: once for the receptors ahead of the next reaction gene,
        // once for that reaction itself.
        genome.StoreSecondMark();
        while (m_receptorCount < kMaxReceptors &&
               genome.FindNextGene(kBiochemistryType, kReceptorSubtype, kBiochemistrySubtypes, SwitchOnAtStage,
                                   kBiochemistryType, kReactionSubtype, kOrganType))
            ReadReceptor(genome, reactionIndex);
        // The receptor search has moved the walker, so it goes back before looking for the
        // reaction that ended the search.
        genome.RestoreSecondMark();
        if (!genome.FindNextGene(kBiochemistryType, kReactionSubtype, kBiochemistrySubtypes, SwitchOnAtStage,
                                 kOrganType, kAnySubtype) ||
            m_reactionCount >= kMaxReactions)
            break;
        ReadReaction(genome);
        reactionIndex = m_reactionCount - 1;
    }
    // Emitters may lie anywhere among the other genes, so their walk starts over from the organ's
    // first gene.
    genome.RestoreMark();
    while (m_emitterCount < kMaxEmitters &&
           genome.FindNextGene(kBiochemistryType, kEmitterSubtype, kBiochemistrySubtypes, SwitchOnAtStage, kOrganType,
                               kAnySubtype))
        ReadEmitter(genome);
    // Leaves the walker where the caller had it.
    genome.RestoreMark();
    ComputeEnergyCost();
}

void Organ::ReadReceptor(Genome& genome, int reactionIndex) {
    auto receptor = std::make_unique<Receptor>();
    receptor->organ = genome.ReadByte(0, kMaxLocusOrgan);
    receptor->tissue = ReadWhole(genome);
    receptor->id = ReadWhole(genome);
    receptor->chemical = ReadWhole(genome);
    receptor->threshold = ReadOrganProportion(genome);
    receptor->nominal = ReadOrganProportion(genome);
    receptor->gain = ReadOrganProportion(genome);
    receptor->flags = ReadWhole(genome);
    // The tissue byte has been read all the same, which keeps the bytes after it in step; only its
    // value is replaced.
    if (receptor->organ == kReactionOrgan)
        receptor->tissue = reactionIndex;
    AddReceptor(std::move(receptor));
}

// Puts the receptor into the group of its locus or opens a new one. Comparing with the first
// member is enough, as a group holds receptors of one locus only and is never empty.
void Organ::AddReceptor(std::unique_ptr<Receptor> receptor) {
    receptor->heldByOrgan = true;
    for (ReceptorGroup& group : m_receptorGroups) {
        if (group.front()->SharesLocus(*receptor)) {
            group.push_back(std::move(receptor));
            ++m_receptorCount;
            return;
        }
    }
    m_receptorGroups.emplace_back();
    m_receptorGroups.back().push_back(std::move(receptor));
    ++m_receptorCount;
}

void Organ::ReadReaction(Genome& genome) {
    // Relies on the caller having checked that the count is below kMaxReactions.
    Reaction& reaction = m_reactions[static_cast<size_t>(m_reactionCount++)];
    reaction = Reaction{};
    reaction.reactant1Amount = ReadAmount(genome);
    reaction.reactant1 = ReadWhole(genome);
    reaction.reactant2Amount = ReadAmount(genome);
    reaction.reactant2 = ReadWhole(genome);
    reaction.product1Amount = ReadAmount(genome);
    reaction.product1 = ReadWhole(genome);
    reaction.product2Amount = ReadAmount(genome);
    reaction.product2 = ReadWhole(genome);
    // The byte counts backwards: 0 gives the full rate of 1.0, and larger bytes give slower
    // reactions.
    reaction.rate = 1.0f - ReadOrganProportion(genome);
}

// Organ, tissue, id and chemical identify an emitter. A later gene with the same four replaces the
// threshold, rate, gain and flags of the one held instead of adding another.
void Organ::ReadEmitter(Genome& genome) {
    Emitter read;
    read.organ = genome.ReadByte(0, kMaxEmitterOrgan);
    read.tissue = ReadWhole(genome);
    read.id = ReadWhole(genome);
    read.chemical = ReadWhole(genome);
    auto end = m_emitters.begin() + m_emitterCount;
    auto emitter = std::find_if(m_emitters.begin(), end, [&](const Emitter& e) {
        return e.organ == read.organ && e.tissue == read.tissue && e.id == read.id && e.chemical == read.chemical;
    });
    // The end position is a free slot, because the caller stops once the array is full.
    if (emitter == end) {
        *emitter = read;
        ++m_emitterCount;
    }
    emitter->threshold = ReadOrganProportion(genome);
    // The byte is a divisor, so 4 gives 0.25; reading from 1 upwards avoids a division by zero.
    emitter->rate = 1.0f / static_cast<float>(genome.ReadByte(1, 255));
    emitter->gain = ReadOrganProportion(genome);
    emitter->flags = ReadWhole(genome);
}
