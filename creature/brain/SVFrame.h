#pragma once
// The operand blocks one run of a rule reads and writes: the four arrays, a
// sink for stores that address none of them, the rule's constants and the
// chemicals, and the two indices a and b that chemical operands may add to
// theirs. A pass
// that runs a rule over many neurons or dendrites keeps one frame and
// changes only the arrays and indices that differ from one run to the next.
#include <cstdint>

class SVFrame {
public:
    enum Block : std::uint8_t { kSink, kInput, kDendrite, kNeuron, kSpare, kConstants, kChemicals, kBlockCount };

    SVFrame() { blocks[kSink] = &m_sink; }
    // The sink's address is in the table.
    SVFrame(const SVFrame&) = delete;
    SVFrame& operator=(const SVFrame&) = delete;

    void Set(float* input, float* dendrite, float* neuron, float* spare, int a, int b) {
        blocks[kInput] = input;
        blocks[kDendrite] = dendrite;
        blocks[kNeuron] = neuron;
        blocks[kSpare] = spare;
        this->a = static_cast<unsigned>(a);
        this->b = static_cast<unsigned>(b);
    }
    void SetSpare(float* spare) { blocks[kSpare] = spare; }
    // A lobe pass: the neuron's states as the neuron array, and its index as a and b.
    void SetNeuron(float* neuron, float* spare, int index) {
        blocks[kNeuron] = neuron;
        blocks[kSpare] = spare;
        a = b = static_cast<unsigned>(index);
    }

    // Blocks up to kSpare are writable arrays; the rest are only read.
    const float* blocks[kBlockCount] = {};
    unsigned a = 0;
    unsigned b = 0;

private:
    float m_sink = 0.0f;
};
