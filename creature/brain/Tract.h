#pragma once
// A bundle of dendrites from a range of a source lobe's neurons to a range of
// a destination lobe's neurons. On each update the rules run on every
// dendrite; reinforcement moves weight 0 by a chemical's level, and a
// migrating tract moves its weakest dendrites towards the active neurons.
#include <iosfwd>
#include <string>
#include <vector>

#include "creature/brain/BrainComponent.h"
#include "creature/brain/Dendrite.h"
#include "creature/brain/TractLanes.h"
#include "creature/brain/TractPlasticity.h"

class Genome;
class Lobe;
struct Neuron;

class Tract : public BrainComponent {
public:
    static constexpr int kMaxDendrites = 255 * 255;

    // For the archive: reads only the migration parameters.
    Tract();
    // From a tract gene, over the brain's lobes; throws
    // GenomeInitFailedException.
    Tract(Genome& genome, const std::vector<Lobe*>& lobes);

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void DoUpdate() override;
    void Trace() override;
    void Initialise() override;

    bool SetDendriteWeight(int dendrite, int weight, float value);
    int GetDendriteCount() const { return static_cast<int>(m_dendrites.size()); }
    // The neurons of both ranges, which the tract keeps a list of.
    int GetRangeNeuronCount() const { return static_cast<int>(m_source.neurons.size() + m_destination.neurons.size()); }
    const Dendrite& GetDendrite(int index) const { return m_dendrites[static_cast<size_t>(index)]; }
    const std::string& GetName() const { return m_name; }
    Lobe* GetSourceLobe() const { return m_source.lobe; }
    Lobe* GetDestinationLobe() const { return m_destination.lobe; }
    const TractPlasticity& GetPlasticity() const { return m_plasticity; }
    int GetWeakListSize() const { return static_cast<int>(m_weak.size()); }
    // Whether the last update ran the dendrites in lanes.
    bool UpdatedInLanes() const { return m_updatedInLanes; }

    // The dendrites that wiring makes, worked out from the sizes alone: fixed
    // wiring over ranges of these many neurons with these counts; migrating
    // wiring (at most, when counts are drawn) from counted neurons of count
    // dendrites each to partners neurons.
    static int FixedDendriteCount(int sources, int destinations, int sourceCount, int destinationCount);
    static int MigratingDendriteCount(int counted, int count, int partners);

    // The tract image of a brain dump (no trailer), and one dendrite's image.
    void Dump(std::ostream& out) const;
    void DumpDendrite(int dendrite, std::ostream& out) const;

private:
    // One end of the tract: a lobe, a range of its neurons and a count.
    struct End {
        Lobe* lobe = nullptr;
        int lower = 0;
        int upper = 0;
        int count = 0;
        int migrationState = 0;
        std::vector<Neuron*> neurons;  // lower to upper, within the lobe
        void Rebuild();
    };

    void ReadMigrationParameters();
    void WireFixed();
    void WireMigrating();
    void RunInitRule(Dendrite& dendrite);
    template <bool kInitEveryTick, bool kMayDraw>
    [[gnu::aligned(64)]] void UpdateDendrites();
    bool UpdateInLanes();
    // Whether a reinforcement record may move weight 0.
    bool Reinforces() const {
        const auto& records = m_plasticity.reinforcement;
        return (records[0].active || records[1].active) && m_chemicals;
    }
    // When Reinforces.
    void Reinforce(Dendrite& dendrite);
    // Whether the dendrite's weight W would take a place in the weak list.
    bool MayJoinWeakList(const Dendrite& dendrite) const {
        const size_t weight = static_cast<size_t>(m_weakWeight);
        return m_weakListSize != 0 && (m_weak.size() < static_cast<size_t>(m_weakListSize) ||
                                       dendrite.weights[weight] < m_weak.back()->weights[weight]);
    }
    void OfferToWeakList(Dendrite& dendrite);
    void Migrate();
    bool Joins(const Neuron* source, const Neuron* destination) const;

    std::string m_name;
    std::vector<Dendrite> m_dendrites;
    End m_source;
    End m_destination;
    bool m_migrates = false;
    bool m_randomCounts = false;
    int m_weakListSize = 0;         // K
    int m_weakWeight = 0;           // W
    std::vector<Dendrite*> m_weak;  // ascending by weight W, at most K
    TractPlasticity m_plasticity;
    TractLanes m_lanes;
    bool m_updatedInLanes = false;
};
