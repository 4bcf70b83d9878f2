#pragma once
// A state-variable rule: 16 instructions run once per neuron (lobes) or once
// per dendrite (tracts) on every brain update. It works on four arrays of 8
// floats that the caller hands it (input, dendrite, neuron, spare), the
// creature's chemicals, and three registers local to one run.
#include <array>
#include <cstdint>
#include <iosfwd>

#include "common/PersistantObject.h"

class Genome;
struct TractPlasticity;

struct SVInstruction {
    int opcode = 0;
    int operandType = 0;
    int operand = 0;
    float value = 0.0f;
    // Worked out whenever the fields above change, so that a run does no
    // more than it must: whether the opcode takes an operand value, and that
    // value when it is the same on every run (operand types 9-15).
    bool takesOperand = false;
    float constant = 0.0f;
};

class SVRule : public PersistantObject {
public:
    static constexpr int kLength = 16;
    static constexpr int kArraySize = 8;
    static constexpr int kMaxOpcode = 68;
    static constexpr int kMaxOperandType = 15;
    static constexpr int kChemicalCount = 256;
    static constexpr int kDumpSize = kLength * 16;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    // Refuses versions below 3 and instructions out of their ranges.
    bool Read(OmbrelianArchive& archive) override;

    // 16 instructions of 3 gene bytes each.
    void ReadFromGenome(Genome& genome);

    // One instruction as its gene bytes give it, value = operand / 248 capped
    // at 1 (bytes already in their ranges).
    void SetInstruction(int line, int opcode, int operandType, int operand);
    const SVInstruction& GetInstruction(int line) const { return m_instructions[line]; }

    // Runs the rule once; answers its result flag. tract is the running
    // tract's learning state when its tract-only opcodes may act, else null.
    bool Execute(float* input, float* dendrite, float* neuron, float* spare, int a, int b,
                 TractPlasticity* tract) const;

    // Refuses values below -1 or above 1 and lines outside 0-15.
    bool SetFloat(int line, float value);

    void SetChemicals(const float* chemicals) { m_chemicals = chemicals; }

    // 16 bytes per instruction: opcode, type, operand, value.
    void Dump(std::ostream& out) const;

    // The program-wide scratch block of 8 floats that lobe rules use as
    // their input and dendrite arrays (element 0 is the neuron's input).
    static float* ScratchBlock();

    // The operand's kind decides its range in a gene: array elements 0-7,
    // everything else 0-255.
    static int MaxOperand(int operandType);

private:
    static void Prepare(SVInstruction& instruction);

    std::array<SVInstruction, kLength> m_instructions{};
    const float* m_chemicals = nullptr;
};
