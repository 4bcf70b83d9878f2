// Counting a brain's genes as ReadFromGenome would build them, without
// building: the same genes are taken and skipped, and the same limits stop
// the reading.
#include "creature/brain/BrainBudget.h"

#include <algorithm>
#include <vector>

#include "common/ErrorMessageHandler.h"
#include "creature/Genome.h"
#include "creature/brain/Brain.h"
#include "creature/brain/GeneFields.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"

namespace {
constexpr int kBudgetBrainGene = 0;
constexpr int kBudgetBrainSubtypes = 3;
constexpr int kBudgetLobeGene = 0;
constexpr int kBudgetTractGene = 2;
// A lobe gene's bytes between its token and its width: update time, x, y.
constexpr int kLobeBytesBeforeWidth = 6;
// The number Genome::GenomeException carries for a brain beyond the budget.
constexpr std::uint16_t kBrainTooBigNumber = 5;

// Moves the genome on to the next gene of this subtype for the present stage and leaves it ready
// for reading the gene's fields. The search carries on from the current position, so each pass
// starts with a Reset.
bool FindNext(Genome& genome, int subtype) {
    return genome.FindNextGene(kBudgetBrainGene, subtype, kBudgetBrainSubtypes, SwitchOnAtStage, -1, -1, -1);
}

struct CountedLobe {
    int token;
    int neurons;
};

// The neurons a range lists: lower to upper, within the lobe.
int RangeSize(int neurons, int lower, int upper) {
    // Both bounds are inclusive and the upper one is cut to the last neuron. In a lobe of 10, the
    // range 3 to 20 ends at 9 and gives 7, while 12 to 20 gives 0.
    const int last = std::min(upper, neurons - 1);
    return last < lower ? 0 : last - lower + 1;
}

struct TractEnd {
    int token = 0;
    int lower = 0;
    int upper = 0;
    int count = 0;
};

// Each read moves the genome forward, so the order of these statements is the layout of the gene.
TractEnd ReadEnd(Genome& genome) {
    TractEnd end;
    end.token = genome.ReadToken();
    end.lower = gene::ReadSixteenBit(genome);
    end.upper = gene::ReadSixteenBit(genome);
    end.count = gene::ReadSixteenBit(genome);
    return end;
}

// The last lobe with the token, as tracts find theirs.
const CountedLobe* FindCountedLobe(const std::vector<CountedLobe>& lobes, int token) {
    // The pointer returned points into the vector, so it holds only while no lobe is added; the
    // tract pass adds none.
    for (auto it = lobes.rbegin(); it != lobes.rend(); ++it)
        if (it->token == token)
            return &*it;
    return nullptr;
}
}  // namespace

// Starts from what the brain already holds and adds the genes of this stage. Lobes are counted in
// a first pass of their own because tracts name them by token, and a tract gene may come before
// the lobe it needs. The brain is not changed, but the genome's reading position is.
brain_budget::Size Brain::MeasureGenes(Genome& genome) const {
    brain_budget::Size size;
    std::vector<CountedLobe> lobes;
    for (const Lobe* lobe : m_lobes) {
        lobes.push_back({lobe->GetToken(), lobe->GetNeuronCount()});
        size.neurons += lobe->GetNeuronCount();
    }
    for (const Tract* tract : m_tracts) {
        size.rangeNeurons += tract->GetRangeNeuronCount();
        size.dendrites += tract->GetDendriteCount();
    }

    genome.Reset();
    // The limit covers existing and new lobes together, and is tested first so that no further
    // gene is looked for once it is reached.
    while (static_cast<int>(lobes.size()) < kMaxLobes && FindNext(genome, kBudgetLobeGene)) {
        const int token = genome.ReadToken();
        gene::Skip(genome, kLobeBytesBeforeWidth);
        const int width = genome.ReadByte(0, 255);
        // The width is read in its own statement because the order of two reads within one product
        // would not be fixed. A 16 by 20 lobe counts 320 neurons, and the largest product, 65025,
        // fits an int.
        const int neurons = width * genome.ReadByte(0, 255);
        // A skipped gene uses up none of the lobe limit, and tracts that name its token will not
        // find it.
        if (neurons == 0 || neurons > Lobe::kMaxNeurons)
            continue;
        lobes.push_back({token, neurons});
        size.neurons += neurons;
    }

    genome.Reset();
    int tracts = GetTractCount();
    while (tracts < kMaxTracts && FindNext(genome, kBudgetTractGene)) {
        gene::ReadSixteenBit(genome);  // update time
        const TractEnd source = ReadEnd(genome);
        const TractEnd destination = ReadEnd(genome);
        const bool migrates = genome.ReadByte(0, 255) != 0;
        const CountedLobe* from = FindCountedLobe(lobes, source.token);
        const CountedLobe* to = FindCountedLobe(lobes, destination.token);
        if (!from || !to)
            continue;
        const int sources = RangeSize(from->neurons, source.lower, source.upper);
        const int destinations = RangeSize(to->neurons, destination.lower, destination.upper);
        if (sources == 0 || destinations == 0 || (source.count == 0 && destination.count == 0))
            continue;
        int dendrites = 0;
        if (migrates) {
            // A migrating tract takes its dendrite count from one end only, so a gene with both
            // counts set is passed over; both being zero was ruled out above.
            if (source.count > 0 && destination.count > 0)
                continue;
            // The end with the count goes first, with its own range size, and the other end's
            // range size last, so the arguments swap with the direction.
            dendrites = source.count > 0 ? Tract::MigratingDendriteCount(sources, source.count, destinations)
                                         : Tract::MigratingDendriteCount(destinations, destination.count, sources);
        } else {
            // A fixed tract needs a count at both ends.
            if (source.count == 0 || destination.count == 0)
                continue;
            dendrites = Tract::FixedDendriteCount(sources, destinations, source.count, destination.count);
        }
        // Reached only by genes that passed every test, so those passed over do not use up the
        // tract limit.
        ++tracts;
        size.rangeNeurons += sources + destinations;
        size.dendrites += dendrites;
    }
    // Leaves the genome at its start for whoever reads it next.
    genome.Reset();
    return size;
}

// Returns quietly when the measured size fits. Otherwise the exception's message carries the
// neurons, dendrites and bytes reached, along with the byte limit.
void Brain::CheckBudget(Genome& genome) const {
    const brain_budget::Size size = MeasureGenes(genome);
    if (size.WithinBudget())
        return;
    throw Genome::GenomeException(
        ErrorMessageHandler::Format("genome_brain_too_big", 0, "Brain::ReadFromGenome", size.neurons, size.dendrites,
                                    size.Bytes(), brain_budget::kMaxBytes),
        kBrainTooBigNumber);
}
