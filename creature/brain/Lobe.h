#pragma once
// A named grid of neurons. Inputs collected between two updates are handed,
// neuron by neuron, to the lobe's rules, which set the states and may
// register the neuron as the lobe's winner.
#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "creature/brain/BrainComponent.h"
#include "creature/brain/Neuron.h"

class Genome;

class Lobe : public BrainComponent {
public:
    static constexpr int kMaxNeurons = 255 * 255;
    static constexpr int kMaxSide = 255;
    static constexpr int kTokenLength = 4;

    // For the archive and the brain's empty lobe: no neurons.
    Lobe();
    // From a lobe gene; throws GenomeInitFailedException.
    explicit Lobe(Genome& genome);

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void DoUpdate() override;
    void Trace() override;
    void Initialise() override;

    void AddInput(int neuron, float amount);
    int GetWinner() const { return m_winner; }
    float GetNeuronState(int neuron, int state) const;
    // The address of a state, or null outside the lobe.
    float* GetNeuronStateAddress(int neuron, int state);
    bool SetNeuronState(int neuron, int state, float value);
    void ClearStates();
    int GetNeuronCount() const { return static_cast<int>(m_neurons.size()); }
    const Neuron& GetNeuron(int index) const { return m_neurons[static_cast<size_t>(index)]; }
    Neuron& GetNeuron(int index) { return m_neurons[static_cast<size_t>(index)]; }
    // The states a tract's rules see as the source lobe's spare neuron.
    float* GetSpareStates() { return m_spare; }

    int GetToken() const { return m_token; }
    std::string GetName() const { return std::string(m_name.data(), kTokenLength); }
    int GetTissueId() const { return m_tissueId; }

    // The lobe image of a brain dump (no trailer), and one neuron's image.
    void Dump(std::ostream& out) const;
    void DumpNeuron(int neuron, std::ostream& out) const;

private:
    void SetName();
    void MakeNeurons(int count);
    template <bool kInitEveryTick, bool kMayDraw>
    void UpdateNeurons();
    template <bool kInitEveryTick, bool kMayDraw, class RunUpdate>
    void UpdateNeurons(RunUpdate runUpdate);
    template <int... kChosen>
    bool UpdateStraight();

    int m_winner = 0;
    float* m_spare = nullptr;
    int m_token = 0;
    std::array<char, kTokenLength + 1> m_name{};
    int m_tissueId = 0;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_red = 0, m_green = 0, m_blue = 0;
    std::vector<Neuron> m_neurons;
    std::vector<float> m_inputs;
};
