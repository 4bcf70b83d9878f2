/*
 * Turns a genome's creature genes into an AppearanceGenes record and keeps the latest readings for
 * reuse. KeptAppearanceGenes first looks for a reading with equal bytes, sex, variant and stage,
 * and only on a miss runs ReadAppearanceGenes and stores the result. The store is shared by the
 * whole process and guarded by a mutex, while the readings are handed out as shared pointers to
 * const data.
 */
#include "creature/body/AppearanceGenes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "creature/Genome.h"
#include "display/TintManager.h"

namespace {

constexpr int kCreatureGeneType = 2;
constexpr int kCreatureSubtypeCount = 9;
constexpr int kGenusGene = 1;
constexpr int kAppearanceGene = 2;
constexpr int kPigmentGene = 6;
constexpr int kPigmentBleedGene = 7;
constexpr int kParentMonikerBytes = 32;
constexpr int kColours = 3;

// Searches on from the walker's position, so repeated calls step through the genes of one subtype,
// and a Reset is needed before another subtype is sought.
bool FindCreatureGene(Genome& genome, int subtype) {
    return genome.FindNextGene(kCreatureGeneType, subtype, kCreatureSubtypeCount, SwitchOnAtStage);
}

// The last few genomes read. A genome is known by all it holds, so a kept
// reading never goes stale: a changed genome is another genome.
class KeptReadings {
public:
    static constexpr std::size_t kMostGenomes = 4;

    static KeptReadings& Instance() {
        static KeptReadings readings;
        return readings;
    }

    std::shared_ptr<const AppearanceGenes> Find(const Genome& genome) {
        // Even a lookup needs the lock, because a hit reorders the list.
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto kept = m_kept.begin(); kept != m_kept.end(); ++kept) {
            if (!kept->Holds(genome))
                continue;
            // The most recently used stay at the front.
            std::rotate(m_kept.begin(), kept, kept + 1);
            return m_kept.front().genes;
        }
        return nullptr;
    }

    void Keep(const Genome& genome, std::shared_ptr<const AppearanceGenes> genes) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The back holds the reading unused for longest. Dropping it does not disturb a body still
        // using it, since the shared pointer keeps the genes alive.
        if (m_kept.size() == kMostGenomes)
            m_kept.pop_back();
        Reading reading;
        reading.bytes.assign(genome.GetBytes(), genome.GetBytes() + genome.GetLength());
        reading.sex = genome.GetSex();
        reading.variant = genome.GetVariant();
        reading.stage = genome.GetLifeStage();
        reading.genes = std::move(genes);
        m_kept.insert(m_kept.begin(), std::move(reading));
    }

private:
    struct Reading {
        std::vector<std::uint8_t> bytes;
        int sex = 0;
        int variant = 0;
        int stage = 0;
        std::shared_ptr<const AppearanceGenes> genes;

        // The cheap comparisons come first, so bytes are compared only for genomes of equal
        // length. The test for empty keeps memcmp away from a null pointer.
        bool Holds(const Genome& genome) const {
            return sex == genome.GetSex() && variant == genome.GetVariant() && stage == genome.GetLifeStage() &&
                   bytes.size() == genome.GetLength() &&
                   (bytes.empty() || std::memcmp(bytes.data(), genome.GetBytes(), bytes.size()) == 0);
        }
    };
    std::mutex m_mutex;
    std::vector<Reading> m_kept;
};

}  // namespace

AppearanceGenes ReadAppearanceGenes(Genome& genome) {
    AppearanceGenes genes;
    genome.Reset();
    if (FindCreatureGene(genome, kGenusGene)) {
        genes.hasGenus = true;
        genes.genus = genome.ReadByte(0, 3);
        for (std::string& moniker : genes.parentMonikers) {
            bool ended = false;
            // All 32 bytes are read even after a zero has ended the text, so that the second
            // moniker starts at its proper place.
            for (int i = 0; i < kParentMonikerBytes; ++i) {
                const int c = genome.ReadByte(0, 255);
                if (c == 0)
                    ended = true;
                if (!ended)
                    moniker += static_cast<char>(c);
            }
        }
        // Region genes may stand before the genus gene, so the search starts over.
        genome.Reset();
        while (FindCreatureGene(genome, kAppearanceGene)) {
            AppearanceGenes::Region region;
            region.region = genome.ReadByte(0, 5);
            region.variant = genome.ReadByte(0, 25);
            region.genus = genome.ReadByte(0, 4);
            genes.regions.push_back(region);
        }
    }
    int sums[kColours] = {0, 0, 0}, counts[kColours] = {0, 0, 0};
    genome.Reset();
    while (FindCreatureGene(genome, kPigmentGene)) {
        const int colour = genome.ReadByte(0, 2);
        sums[colour] += genome.ReadByte(0, 255);
        ++counts[colour];
    }
    // Each colour is the whole-number mean of its pigment genes: 100 and 201 give 150. A colour
    // without any gene is neutral, which also avoids dividing by zero.
    int average[kColours];
    for (int c = 0; c < kColours; ++c)
        average[c] = counts[c] ? sums[c] / counts[c] : TintManager::kNeutral;
    genes.red = average[0];
    genes.green = average[1];
    genes.blue = average[2];
    genes.rotation = TintManager::kNeutral;
    genes.swap = TintManager::kNeutral;
    genome.Reset();
    // Each gene moves the value halfway towards its own byte, so order matters and the last gene
    // weighs most: from 100, bytes of 200 and then 0 give 150 and then 75.
    while (FindCreatureGene(genome, kPigmentBleedGene)) {
        genes.rotation = (genes.rotation + genome.ReadByte(0, 255)) / 2;
        genes.swap = (genes.swap + genome.ReadByte(0, 255)) / 2;
    }
    return genes;
}

// The genome is read outside the store's lock, so a slow reading does not hold up other lookups.
std::shared_ptr<const AppearanceGenes> KeptAppearanceGenes(Genome& genome) {
    KeptReadings& kept = KeptReadings::Instance();
    if (std::shared_ptr<const AppearanceGenes> found = kept.Find(genome))
        return found;
    auto genes = std::make_shared<const AppearanceGenes>(ReadAppearanceGenes(genome));
    kept.Keep(genome, genes);
    return genes;
}
