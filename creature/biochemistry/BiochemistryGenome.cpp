// How the biochemistry reads its genes at each life stage: neuroemitters,
// half-lives and initial concentrations, then the body organ and the organ
// genes taken in passes by generation.
#include <algorithm>

#include "creature/Genome.h"
#include "creature/LocusProvider.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/BiochemistryGenes.h"
#include "creature/biochemistry/Organ.h"

using namespace biochemistry_genes;

namespace {
// One byte for each argument of Organ::Init, in the order of its parameters.
constexpr int kOrganGeneValues = 5;
// Neuroemitter inputs name the first state of a neuron.
constexpr int kStatesPerNeuron = 4;

// Byte 0 gives 0.0, 51 gives 0.2 and 255 gives 1.0.
float ReadProportion(Genome& genome) { return static_cast<float>(genome.ReadByte(0, 255)) / kByteScale; }

bool FindBiochemistryGene(Genome& genome, int subtype, SwitchOnMode mode, int stopType) {
    return genome.FindNextGene(kBiochemistryType, subtype, kBiochemistrySubtypes, mode, stopType, kAnySubtype);
}
}  // namespace

// Nothing is cleared first: the genes of a later stage are laid over what earlier stages left.
void Biochemistry::ReadFromGenome(Genome& genome) {
    ReadNeuroEmitters(genome);
    ReadHalfLives(genome);
    ReadInitialConcentrations(genome);
    ReadOrgans(genome);
}

// A gene whose three inputs resolve to the same addresses as those of a known neuroemitter
// replaces its rate and outputs; other genes take a new slot, up to 128.
void Biochemistry::ReadNeuroEmitters(Genome& genome) {
    genome.Reset();
    while (m_neuroEmitterCount < kMaxNeuroEmitters &&
           FindBiochemistryGene(genome, kNeuroEmitterSubtype, SwitchOnAtStage, kOrganType)) {
        std::array<float*, kNeuroEmitterInputs> inputs{};
        for (float*& input : inputs) {
            const int tissue = genome.ReadByte(0, 255);
            const int neuron = genome.ReadByte(0, 255);
            // A neuron's states lie side by side, so neuron 3 is named by id 12.
            input = GetCreatureLocusAddress(LocusProvider::kEmitterLocus, LocusProvider::kBrainOrgan, tissue,
                                            neuron * kStatesPerNeuron);
        }
        auto end = m_neuroEmitters.begin() + m_neuroEmitterCount;
        auto same =
            std::find_if(m_neuroEmitters.begin(), end, [&](const NeuroEmitter& e) { return e.inputs == inputs; });
        // When nothing matches, the search ends on the first unused slot. The loop condition keeps
        // that slot inside the array, so it can be filled in place.
        if (same == end) {
            same->inputs = inputs;
            ++m_neuroEmitterCount;
        }
        // The accumulator is left alone, so a replaced emitter carries on from where its count
        // stood.
        same->rate = ReadProportion(genome);
        for (NeuroEmitter::Output& output : same->outputs) {
            output.chemical = genome.ReadByte(0, 255);
            output.amount = ReadProportion(genome);
        }
    }
}

// One gene holds a byte for each of the 256 chemicals in order, so a later gene replaces the whole
// table.
void Biochemistry::ReadHalfLives(Genome& genome) {
    genome.Reset();
    while (FindBiochemistryGene(genome, kHalfLifeSubtype, SwitchOnAtStage, kNoStop)) {
        for (float& decay : m_decay)
            decay = DecayForHalfLifeByte(genome.ReadByte(0, 255));
    }
}

// Each gene sets a single chemical, overwriting its present concentration; the last gene for a
// chemical wins.
void Biochemistry::ReadInitialConcentrations(Genome& genome) {
    genome.Reset();
    while (FindBiochemistryGene(genome, kInitialConcentrationSubtype, SwitchOnAtStage, kNoStop)) {
        const int chemical = genome.ReadByte(0, 255);
        m_concentrations[static_cast<size_t>(chemical)] = ReadProportion(genome);
    }
}

// Loci are resolved after the genes are read because a reaction locus is valid only below the
// organ's reaction count.
void Biochemistry::ExpressOrgan(Organ& organ, Genome& genome) {
    organ.ReadFromGenome(genome);
    organ.ResolveLoci();
}

void Biochemistry::ReadOrgans(Genome& genome) {
    const bool birth = genome.GetLifeStage() == 0;
    // The body organ is organ 0. It is made without Init and so keeps the values of a newly
    // constructed Organ.
    if (birth)
        AppendOrgan(std::make_unique<Organ>());
    if (Organ* body = birth ? m_organs.back().get() : GetOrgan(0)) {
        genome.Reset();
        ExpressOrgan(*body, genome);
    }

    // The n-th organ gene taken (over all passes) belongs to organ n.
    size_t nextExisting = 1;
    // Pass 0 takes the genes of generation 0, pass 1 those of generation 1, and so on. The first
    // pass that takes none ends the loop.
    for (int pass = 0;; ++pass) {
        int taken = 0;
        genome.Reset();
        while (GetOrganCount() < kMaxOrgans &&
               genome.FindNextGene(kOrganType, kOrganSubtype, kOrganSubtypes, SwitchOnAny)) {
            if (genome.GetGeneGeneration() != pass)
                continue;
            ++taken;
            if (birth) {
                std::array<float, kOrganGeneValues> values{};
                for (float& value : values)
                    value = ReadProportion(genome);
                auto organ = std::make_unique<Organ>();
                organ->Init(values[0], values[1], values[2], values[3], values[4]);
                AppendOrgan(std::move(organ));
                ExpressOrgan(*m_organs.back(), genome);
            } else if (nextExisting < m_organs.size()) {
                // The five Init values are applied at birth alone, so a later stage adds to an
                // organ without resetting its life force or clock.
                ExpressOrgan(*m_organs[nextExisting++], genome);
            }
        }
        if (taken == 0)
            break;
    }
}
