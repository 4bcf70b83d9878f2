// The biochemistry's update beside a plain loop over flat arrays doing the
// same arithmetic: 128 organs of 8 receptors, 8 emitters and 8 reactions
// each, every organ ticking on every update. The ratio of the pair shows
// what the organ objects, their receptor groups and locus pointers cost.
// The "allocations" counter counts the heap allocations of the updates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "creature/CreatureLoci.h"
#include "creature/Genome.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"
#include "tests/support/ChemistryGenes.h"
#include "tests/support/CountedAllocations.h"

namespace {

using namespace chemgenes;

// The genome writes organ genes for all but one of the organs. The benchmark then checks that the
// finished chemistry holds the full kMaxOrgans.
constexpr int kOrgans = Biochemistry::kMaxOrgans - 1;  // and the body organ
constexpr int kParts = 8;
constexpr int kFullClock = 255;
constexpr int kEnergy = Biochemistry::kEnergyChemical;
constexpr int kDriveTissue = CreatureLoci::kDrives;
constexpr int kCirculatory = CreatureLoci::kCirculatory;
constexpr int kWarmUpdates = 4;

// Every organ refills the energy it pays with its first emitter (reading the
// constant 1.0), so all of them tick with energy on every update.
GeneWriter Genes() {
    GeneWriter genes;
    genes.Genus(0);
    ChemistryWriter chem(genes);
    chem.HalfLives(200).Concentration(kEnergy, 255);
    for (int organ = 0; organ < kOrgans; ++organ) {
        chem.Organ({.clockRate = kFullClock, .repairDamageRate = 0});
        // Receptors and reactions share chemicals 60 to 67, so the reactions use up what the
        // receptors measure. The flags run 0, 1, 2, 0 and so on, which mixes the plain,
        // subtracting and all-or-nothing kinds.
        for (int i = 0; i < kParts; ++i) {
            chem.Receptor({.organ = 1,
                           .tissue = kDriveTissue,
                           .id = i,
                           .chemical = 60 + i,
                           .threshold = 20,
                           .nominal = 10,
                           .gain = 200,
                           .flags = i % 3});
            chem.Reaction({.amount1 = 1 + i % 3,
                           .reactant1 = 60 + i,
                           .amount2 = 1,
                           .reactant2 = 70 + i,
                           .productAmount1 = 2,
                           .product1 = 80 + i,
                           .rate = 40 + 20 * i});
        }
        chem.Emitter({.organ = 1, .tissue = 4, .id = 0, .chemical = kEnergy, .divisor = 1, .gain = 255});
        // Starts at 1 because part 0 is the energy emitter. Chemical 60 therefore has no emitter
        // and falls steadily, which is why the timed loop watches it to decide when to refill.
        for (int i = 1; i < kParts; ++i)
            chem.Emitter({.organ = 1,
                          .tissue = kCirculatory,
                          .id = i,
                          .chemical = 60 + i,
                          .threshold = 10,
                          .divisor = 1,
                          .gain = 100});
    }
    return genes;
}

// Puts back the starting levels. The loci feed emitters 1 to 7, and the chemicals keep both
// reactants of each reaction above zero, so that no reaction drops out of the measured work.
void Refill(Biochemistry& chemistry, CreatureLoci& loci) {
    chemistry.SetChemical(kEnergy, 1.0f);
    for (int i = 0; i < kParts; ++i) {
        chemistry.SetChemical(60 + i, 0.6f);
        chemistry.SetChemical(70 + i, 0.5f);
        loci.floatingLoci[static_cast<size_t>(i)] = 0.5f;
    }
}

void BM_BiochemistryUpdate(benchmark::State& state) {
    // Declared before the chemistry so that it is destroyed after it, since the two hold pointers
    // to each other.
    CreatureLoci loci;
    Biochemistry chemistry;
    loci.SetFaculty(Faculty::kBiochemistry, &chemistry);
    chemistry.SetCreatureLoci(&loci);
    {
        // The process id in the name keeps two runs at the same time from overwriting each other's
        // genome.
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("bench-chemistry-" + std::to_string(getpid()) + ".gen");
        Genes().WriteTo(path);
        Genome genome(path.string(), 1, 0, 0, "");
        // The file is gone before ReadFromGenome runs, so the Genome must not need to open the
        // path again.
        std::filesystem::remove(path);
        chemistry.ReadFromGenome(genome);
    }
    // With another organ count the two benchmarks would do different amounts of work.
    // SkipWithError does not return from the function; it makes the timed loop below run zero
    // times.
    if (chemistry.GetOrganCount() != Biochemistry::kMaxOrgans)
        state.SkipWithError("organs missing");
    // A refilling emitter first samples on its organ's second tick with
    // energy: until every organ has had one, the energy is topped up.
    for (int i = 0; i < kWarmUpdates; ++i) {
        Refill(chemistry, loci);
        chemistry.Update();
    }
    Refill(chemistry, loci);
    // Taken after the warm-up and its last refill, so their allocations stay out of the counter.
    // The counter is the total over the whole run, not a figure per update.
    const long before = ProgramAllocations();
    for (auto _ : state) {
        chemistry.Update();
        // Chemical 60 is watched rather than an emitted one, which might stay high while others
        // run out. The refill is timed, and the flat version uses the same limit, so both pay for
        // it.
        if (chemistry.GetChemical(60) < 0.1f)
            Refill(chemistry, loci);
        benchmark::DoNotOptimize(chemistry.GetChemicalArray());
    }
    state.counters["allocations"] = static_cast<double>(ProgramAllocations() - before);
    state.counters["energy"] = chemistry.GetChemical(kEnergy);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BiochemistryUpdate);

// The same arithmetic over flat arrays: no organ objects, no receptor
// groups, no indirection but the locus pointers.
struct FlatOrgan {
    // One organ with its parts laid out as parallel arrays, where index i is the same part
    // throughout. A clock rate of 1.0 makes it tick on every update.
    float clockRate = 1.0f, clock = 0.0f, injury = 0.0f;
    float initial = 1e6f, shortTerm = 1e6f, longTerm = 1e6f, repairDamage = 0.0f, repairRate = 0.0f;
    float cost = 0.0f, noEnergyDamage = 3906.25f, proportion = 1.0f;
    std::array<int, kParts> rChem{}, rFlags{};
    std::array<float, kParts> rThreshold{}, rNominal{}, rGain{};
    // Points into a CreatureLoci, as eIn does, so those loci must outlive the organ.
    std::array<float*, kParts> rOut{};
    std::array<int, kParts> eChem{}, eFlags{};
    std::array<float, kParts> eThreshold{}, eRate{}, eAcc{}, eGain{};
    std::array<float*, kParts> eIn{};
    // Reactants a1 and a2 are used in the proportions n1 and n2, and give p1 and p2 in the
    // proportions m1 and m2. The fraction is the share of the possible reaction done in one tick.
    std::array<int, kParts> a1{}, a2{}, p1{}, p2{};
    std::array<float, kParts> n1{}, n2{}, m1{}, m2{}, fraction{};
};

struct Flat {
    std::array<float, 256> chem{}, decay{};
    std::vector<FlatOrgan> organs;

    // Chemical 0 means "none": adding to it does nothing, so a reaction with one product sets p2
    // to 0. Other levels are kept within 0 to 1, and a NaN sum is stored as 0.
    void Add(int c, float v) {
        if (c == 0)
            return;
        float x = chem[static_cast<size_t>(c)] + v;
        chem[static_cast<size_t>(c)] = x > 1.0f ? 1.0f : (x >= 0.0f ? x : 0.0f);
    }

    void Update() {
        for (FlatOrgan& o : organs) {
            if (o.longTerm <= 0.5f)
                continue;
            // The clock gathers fractions of a tick: a rate of 0.25 would let the organ work on
            // every fourth update.
            o.clock += o.clockRate;
            if (o.clock < 1.0f)
                continue;
            o.clock -= 1.0f;
            // An organ that cannot pay skips its emitters and reactions, but its repair, receptors
            // and wear below still run. The price moves from the energy chemical to the one after
            // it.
            if (chem[kEnergy] >= o.cost) {
                Add(kEnergy, -o.cost);
                Add(kEnergy + 1, o.cost);
                for (int i = 0; i < kParts; ++i) {
                    const float x = *o.eIn[i];
                    o.eAcc[i] += o.eRate[i];
                    // The comparison is strict, so with a rate of 1.0 the first paid tick brings
                    // the sum to exactly 1.0 and emits nothing. The second reaches 2.0, emits and
                    // leaves 1.0, and from then on each paid tick emits.
                    if (!(o.eAcc[i] > 1.0f))
                        continue;
                    o.eAcc[i] -= 1.0f;
                    const float e = x - o.eThreshold[i];
                    if (x == 0.0f || e <= 0.0f)
                        continue;
                    Add(o.eChem[i], e * o.eGain[i]);
                }
                for (int i = 0; i < kParts; ++i) {
                    // The scarcer reactant sets the limit. With levels 0.6 and 0.5 and proportions
                    // 2 and 1, s is min(0.3, 0.5) = 0.3. As the fraction is at most 1, neither
                    // reactant is drawn below zero, rounding aside. The proportions must not be 0.
                    const float s = std::min(chem[static_cast<size_t>(o.a1[i])] / o.n1[i],
                                             chem[static_cast<size_t>(o.a2[i])] / o.n2[i]);
                    if (s == 0.0f)
                        continue;
                    const float n = o.fraction[i] * s;
                    Add(o.a1[i], -n * o.n1[i]);
                    Add(o.a2[i], -n * o.n2[i]);
                    Add(o.p1[i], n * o.m1[i]);
                    Add(o.p2[i], n * o.m2[i]);
                }
            }
            const float gap = o.longTerm - o.shortTerm;
            o.longTerm -= gap * o.repairDamage;
            o.shortTerm += gap * o.repairRate;
            o.proportion = o.shortTerm / o.initial;
            for (int i = 0; i < kParts; ++i) {
                // Below the threshold a receptor gives its nominal value. Flag 2 adds the whole
                // gain once the threshold is reached, and flag 1 subtracts instead of adding. At
                // level 0.6 with the values set below, flags 0 give 0.04 + 0.52 * 0.78 = 0.45,
                // flags 1 give 0 and flags 2 give 0.82.
                float v = chem[static_cast<size_t>(o.rChem[i])] - o.rThreshold[i];
                v = v < 0.0f ? 0.0f : ((o.rFlags[i] & 2) ? o.rGain[i] : v * o.rGain[i]);
                float out = o.rNominal[i];
                out = (o.rFlags[i] & 1) ? std::max(out - v, 0.0f) : std::min(out + v, 1.0f);
                *o.rOut[i] = out;
            }
            // Wear takes about a hundred-thousandth per tick, so it needs some 1.45 million ticks
            // to bring 1e6 down to the 0.5 at which the organ is skipped.
            o.shortTerm -= o.shortTerm * 9.99999975e-06f;
            o.longTerm -= o.longTerm * 9.99999975e-06f;
            o.proportion = o.shortTerm / o.initial;
        }
        // Decay comes after the last organ, so all organs of one update work on levels not yet
        // decayed.
        for (size_t c = 0; c < chem.size(); ++c)
            chem[c] *= decay[c];
    }
};

void BM_FlatArrays(benchmark::State& state) {
    CreatureLoci loci;
    Flat flat;
    // These settings repeat by hand what Genes() writes, with byte values divided by 255. A change
    // to one must be made in the other, or the ratio no longer compares equal work.
    flat.decay.fill(Biochemistry::DecayForHalfLifeByte(200));
    flat.organs.resize(Biochemistry::kMaxOrgans);
    for (FlatOrgan& o : flat.organs) {
        // About 0.0172 per tick. A full store of 1.0 pays for 58 organs, so 128 of them depend on
        // their first emitters to refill it within the same update.
        o.cost = 24 * 0.000392156862745098f + 0.0078f;
        for (int i = 0; i < kParts; ++i) {
            o.rChem[i] = 60 + i;
            o.rFlags[i] = i % 3;
            o.rThreshold[i] = 20 / 255.0f;
            o.rNominal[i] = 10 / 255.0f;
            o.rGain[i] = 200 / 255.0f;
            o.rOut[i] = &loci.drives[static_cast<size_t>(i)];
            o.eChem[i] = i == 0 ? kEnergy : 60 + i;
            o.eThreshold[i] = i == 0 ? 0.0f : 10 / 255.0f;
            o.eRate[i] = 1.0f;
            o.eGain[i] = i == 0 ? 1.0f : 100 / 255.0f;
            o.eIn[i] = i == 0 ? &loci.constant : &loci.floatingLoci[static_cast<size_t>(i)];
            o.a1[i] = 60 + i;
            o.a2[i] = 70 + i;
            o.p1[i] = 80 + i;
            o.p2[i] = 0;
            o.n1[i] = static_cast<float>(1 + i % 3);
            o.n2[i] = 1.0f;
            o.m1[i] = 2.0f;
            o.m2[i] = 1.0f;
            // A higher byte means a slower reaction. For byte 40 the power is 2.2^5.02, about 52,
            // so the fraction is 1 - 0.5^(1/52), about 0.013: the limiting reactant would halve in
            // some 52 ticks of one organ.
            const float rate = 1.0f - static_cast<float>(40 + 20 * i) / 255.0f;
            o.fraction[i] = 1.0f - std::pow(0.5f, 1.0f / std::pow(2.2f, (1.0f - rate) * 32.0f));
        }
    }
    auto refill = [&] {
        flat.chem[kEnergy] = 1.0f;
        for (int i = 0; i < kParts; ++i) {
            flat.chem[static_cast<size_t>(60 + i)] = 0.6f;
            flat.chem[static_cast<size_t>(70 + i)] = 0.5f;
            loci.floatingLoci[static_cast<size_t>(i)] = 0.5f;
        }
    };
    // Four updates are just enough. The first pays for 58 organs, the second for 116, as the first
    // 58 now refill the energy, and the third for all 128. In the fourth every organ emits.
    for (int i = 0; i < kWarmUpdates; ++i) {
        refill();
        flat.Update();
    }
    refill();
    for (auto _ : state) {
        flat.Update();
        if (flat.chem[60] < 0.1f)
            refill();
        benchmark::DoNotOptimize(flat.chem.data());
    }
    state.counters["energy"] = flat.chem[kEnergy];
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatArrays);

}  // namespace

BENCHMARK_MAIN();
