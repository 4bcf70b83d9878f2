// Expressing the brain's genes: lobes first, then tracts over them, then the
// instincts, which name lobes by tissue.
#include <algorithm>

#include "creature/Genome.h"
#include "creature/brain/Brain.h"
#include "creature/brain/Instinct.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/Tract.h"

namespace {
// Gene types and subtypes the brain reads.
constexpr int kBrainGene = 0;
constexpr int kBrainSubtypes = 3;
constexpr int kLobeGene = 0;
constexpr int kTractGene = 2;
constexpr int kCreatureGene = 2;
constexpr int kCreatureSubtypes = 9;
constexpr int kInstinctGene = 5;

bool FindNext(Genome& genome, int type, int subtype, int subtypeCount) {
    return genome.FindNextGene(type, subtype, subtypeCount, SwitchOnAtStage, -1, -1, -1);
}
}  // namespace

// The order matters: tracts are built over the lobes already in m_lobes, and instincts look up
// lobe names by tissue. The budget check comes first, before any neuron or dendrite is allocated.
void Brain::ReadFromGenome(Genome& genome) {
    CheckBudget(genome);
    ReadLobes(genome);
    ReadTracts(genome);
    // Stable, so components with equal update times keep the order they were in before the sort.
    std::stable_sort(m_components.begin(), m_components.end(),
                     [](const auto& a, const auto& b) { return a->GetUpdateTime() < b->GetUpdateTime(); });
    for (auto& component : m_components) {
        // Chemicals go in before Initialise, which may run the init rule.
        component->SetChemicals(m_chemicals);
        component->Initialise();
    }
    ReadInstincts(genome);
}

void Brain::ReadLobes(Genome& genome) {
    genome.Reset();
    while (GetLobeCount() < kMaxLobes && FindNext(genome, kBrainGene, kLobeGene, kBrainSubtypes)) {
        std::unique_ptr<Lobe> lobe;
        try {
            lobe = std::make_unique<Lobe>(genome);
        } catch (const GenomeInitFailedException&) {
            // A gene that builds no lobe is passed over and uses up no id: if the first and third
            // genes succeed, their lobes get ids 0 and 1.
            continue;
        }
        lobe->SetId(m_lobes.empty() ? 0 : m_lobes.back()->GetId() + 1);
        if (lobe->GetName() == "driv") {
            // One entry for each drive neuron, with attention and decision starting at -1.
            m_driveDecisions.resize(static_cast<size_t>(lobe->GetNeuronCount()));
            for (DriveDecision& decision : m_driveDecisions)
                decision.attention = decision.decision = -1;
        }
        // The plain pointer is taken before the move empties the unique_ptr. AddComponent receives
        // the ownership, while m_lobes keeps gene order whatever the sort does to m_components.
        m_lobes.push_back(lobe.get());
        m_lobeTokens.push_back(lobe->GetToken());
        AddComponent(std::move(lobe));
    }
}

void Brain::ReadTracts(Genome& genome) {
    genome.Reset();
    while (GetTractCount() < kMaxTracts && FindNext(genome, kBrainGene, kTractGene, kBrainSubtypes)) {
        std::unique_ptr<Tract> tract;
        try {
            tract = std::make_unique<Tract>(genome, m_lobes);
        } catch (const GenomeInitFailedException&) {
            continue;
        }
        tract->SetId(m_tracts.empty() ? 0 : m_tracts.back()->GetId() + 1);
        m_tracts.push_back(tract.get());
        AddComponent(std::move(tract));
    }
}

void Brain::ReadInstincts(Genome& genome) {
    genome.Reset();
    while (FindNext(genome, kCreatureGene, kInstinctGene, kCreatureSubtypes)) {
        // Past the limit the loop still walks the remaining instinct genes but builds nothing from
        // them.
        if (GetInstinctCount() >= kMaxInstincts)
            continue;
        auto instinct = std::make_unique<Instinct>(genome, *this);
        instinct->SetOwned();
        m_instincts.push_back(std::move(instinct));
    }
}
