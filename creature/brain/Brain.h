#pragma once
// The creature's brain: the lobes and tracts built from its genes, run in
// update-time order on every creature update; the instincts it replays while
// dreaming, then one drive at a time; the neuron interface through which the
// faculties and scripts feed it and read its decisions; and the loci of
// organ 0 (neuron states 0-3).
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "creature/Faculty.h"
#include "creature/brain/BrainBudget.h"

class BrainComponent;
class Instinct;
class Lobe;
class Tract;

struct DriveDecision {
    int attention = -1;
    int decision = -1;
    float value = 0.0f;
};

class Brain : public Faculty {
public:
    static constexpr int kMaxLobes = 255;
    static constexpr int kMaxTracts = 255;
    static constexpr int kMaxInstincts = 255;

    // Reads the dream chemicals from the catalogue ("Brain Parameters").
    Brain();
    ~Brain() override;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void Update() override;
    // Builds what the genes of this stage add. A brain that would pass the
    // budget of brain_budget is refused before anything is built: throws
    // Genome::GenomeException ("genome_brain_too_big").
    void ReadFromGenome(Genome& genome) override;
    // What the brain would hold once the genes of this stage were added.
    brain_budget::Size MeasureGenes(Genome& genome) const;
    float* GetLocusAddress(int type, int organ, int tissue, int id) override;

    // By token: a token that names no lobe addresses an empty lobe.
    void AddNeuronInput(std::string_view token, int neuron, float amount);
    int GetLobeWinner(std::string_view token) const;
    float GetNeuronState(std::string_view token, int neuron, int state) const;
    bool SetNeuronState(std::string_view token, int neuron, int state, float value);
    int GetNeuronCount(std::string_view token) const;

    // By index: false, nothing changed, for an index outside the lobes or
    // tracts.
    bool SetLobeNeuronState(int lobe, int neuron, int state, float value);
    bool SetDendriteWeight(int tract, int dendrite, int weight, float value);
    bool SetLobeSVRuleFloat(int lobe, int line, float value);
    bool SetTractSVRuleFloat(int tract, int line, float value);

    void SetChemicalArray(float* chemicals);
    void SetDreaming(bool dreaming);
    bool IsProcessingInstincts() const { return m_instinctProcessing; }
    int GetInstinctCount() const { return static_cast<int>(m_instincts.size()); }
    // A queued instinct, in queue order; null outside the queue.
    const Instinct* GetInstinct(int index) const;
    DriveDecision GetDriveDecision(int drive) const;
    int GetDriveDecisionCount() const { return static_cast<int>(m_driveDecisions.size()); }
    int GetDriveCounter() const { return m_driveCounter; }
    void ClearLobeStates();
    void UpdateComponents();
    // The name of the first lobe with this tissue id; empty when none.
    std::string GetLobeNameByTissue(int tissue) const;

    int GetLobeCount() const { return static_cast<int>(m_lobes.size()); }
    int GetTractCount() const { return static_cast<int>(m_tracts.size()); }
    Lobe* GetLobe(int index) const;
    // The last lobe with the token (the one the by-token calls address);
    // null when none has it.
    Lobe* FindLastLobe(int token) const;
    Tract* GetTract(int index) const;

    // Dumps for outside brain viewers: sizes, then images with a trailer.
    void DumpSizes(std::ostream& out) const;
    bool DumpLobe(int lobe, std::ostream& out) const;
    bool DumpTract(int tract, std::ostream& out) const;
    bool DumpNeuron(int lobe, int neuron, std::ostream& out) const;
    bool DumpDendrite(int tract, int dendrite, std::ostream& out) const;

private:
    const Lobe& FindLobe(std::string_view token) const;
    Lobe& FindLobe(std::string_view token);
    void AddComponent(std::unique_ptr<BrainComponent> component);
    void CheckBudget(Genome& genome) const;
    void ReadLobes(Genome& genome);
    void ReadTracts(Genome& genome);
    void ReadInstincts(Genome& genome);
    void DreamOfDrive();

    bool m_instinctProcessing = false;
    std::vector<std::unique_ptr<Instinct>> m_instincts;
    float* m_chemicals = nullptr;
    int m_dreamChemical = 0;
    int m_dreamStartChemical = 0;
    std::vector<std::unique_ptr<BrainComponent>> m_components;
    std::vector<Lobe*> m_lobes;
    // Each lobe's token, side by side: a look-up by token, made several
    // times in every sensory update, then reads no lobe but the one found.
    std::vector<int> m_lobeTokens;
    std::vector<Tract*> m_tracts;
    std::vector<DriveDecision> m_driveDecisions;
    int m_driveCounter = 0;
};
