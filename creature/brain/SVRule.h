#pragma once
// A state-variable rule: 16 instructions run once per neuron (lobes) or once
// per dendrite (tracts) on every brain update. It works on four arrays of 8
// floats that the caller hands it (input, dendrite, neuron, spare), the
// creature's chemicals, and three registers local to one run.
#include <array>
#include <cstdint>
#include <iosfwd>

#include "common/PersistantObject.h"
#include "creature/brain/SVFrame.h"

class Genome;
struct TractPlasticity;

struct SVInstruction {
    int opcode = 0;
    int operandType = 0;
    int operand = 0;
    float value = 0.0f;
};

// What a run does for one line, worked out whenever the line changes so that
// a run does no more than it must. The step is the opcode, or a no-op for an
// opcode beyond the last. The operand value (when the opcode takes one)
// comes from element `at` of one of a run's operand blocks (an array, the
// rule's constants for operand types 9-15, the chemicals, or the sink when
// there is no operand), unless the source says it is the accumulator, a
// random number or a chemical indexed by (at + a) or (at + b) mod 256.
// Stores go to an element of one of the four arrays (operand types 1-4) or to
// the sink, which nothing reads.
// A run switches on `dispatch`: twice the step, plus one when the operand is
// not a block element. The out-of-line interpreter, which keeps the neuron's
// states 0 and 1 in registers for the run, picks a line's entry by
// `threaded` instead: kThreadedKinds times the step plus the kind of its
// operand or store.
enum SVThreadedKind : std::uint8_t {
    kThreadedBlock,        // an element of a block (or for a store, an array)
    kThreadedSpecial,      // worked out (a chemical indexed by a or b), or a line never set
    kThreadedState0,       // the neuron's state 0
    kThreadedState1,       // the neuron's state 1
    kThreadedConstant,     // the line's constant
    kThreadedAccumulator,  // the accumulator
    kThreadedKinds
};

struct SVStep {
    std::uint8_t step = 0;
    std::uint8_t dispatch = 1;
    std::uint8_t source = 0;
    std::uint8_t block = 0;
    std::uint8_t at = 0;
    std::uint8_t array = 0;
    std::uint8_t element = 0;
    std::uint16_t threaded = 1;
};

class SVRule : public PersistantObject {
public:
    static constexpr int kLength = 16;
    static constexpr int kArraySize = 8;
    static constexpr int kMaxOpcode = 68;
    static constexpr int kMaxOperandType = 15;
    static constexpr int kChemicalCount = 256;
    static constexpr int kThreadedCount = kThreadedKinds * (kMaxOpcode + 1);
    static constexpr int kDumpSize = kLength * 16;

    SVRule();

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
    // Out of line on purpose: processor faults unwind like calls here, so in
    // a caller with objects to destroy every line would be a way out, and the
    // compiler would keep the registers in memory between the lines. Rules
    // that draw no random numbers run through a copy of the lines with a
    // jump table per line, which takes one jump per line (the passes' inline
    // copy takes two: into the step and on to the next line).
    bool Execute(float* input, float* dendrite, float* neuron, float* spare, int a, int b,
                 TractPlasticity* tract) const;
    // A pass that keeps one frame per rule binds it once (the rule's
    // constants and chemicals stay put while it runs) and then runs the rule
    // over it as often as it likes. A pass that has checked that none of its
    // rules draws says so (kMayDraw false) and gets the interpreter inline:
    // its loop then holds no call, and the compiler keeps what it can in
    // registers across the runs. Passes with a rule that draws run their
    // rules out of line, through Execute's copy of the interpreter.
    void Bind(SVFrame& frame) const;
    template <bool kMayDraw>
    [[gnu::always_inline]] bool ExecuteBound(const SVFrame& frame, TractPlasticity* tract) const;
    // Whether a run may draw random numbers.
    bool Draws() const { return m_draws; }
    // Whether a run may set a tract's reinforcement records.
    bool SetsReinforcement() const { return m_setsReinforcement; }
    // How many lines a run can reach, and a line's record, for passes that
    // keep a copy of their loop for common short rules: when every line a
    // run reaches has a `threaded` code such a copy was made for, it runs
    // them through RunStraight with the codes fixed, so that the loop body
    // holds the lines' steps and no jump through a table, and a store to the
    // neuron's state 0 or 1 goes straight there.
    int GetRunLength() const { return m_runLength; }
    const SVStep& GetStep(int line) const { return m_steps[static_cast<size_t>(line)]; }
    // Lines 0 to n - 1 with the codes given, for steps that take no operand
    // and never skip, jump, stop or draw (the caller has checked that they
    // are the rule's).
    template <int... kThreaded>
    [[gnu::always_inline]] bool RunStraight(const SVFrame& frame) const;
    // The same through the interpreter's plain loop over the lines, which
    // rules that draw random numbers always take: smaller code, for passes
    // that run rarely. Execute must match it bit for bit.
    bool ExecuteLineByLine(float* input, float* dendrite, float* neuron, float* spare, int a, int b,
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
    void Prepare(int line);
    // What a run of the whole rule needs: how many lines it can reach, and
    // whether any of them draws a random number or sets a reinforcement
    // record.
    void PrepareRun();

    // The interpreter's registers, local to one run.
    struct Registers {
        float accumulator = 0.0f;
        float rate = 0.0f;
        bool result = false;
    };
    // One line; false when it stops the run. i is the loop counter, which
    // skips and go-tos move. Drawing a random number is a call, and a call
    // makes the compiler keep the registers in memory, so rules that never
    // draw run a copy without those lines.
    // kStoreState, when not negative, is the neuron state the line's store
    // is known to go to.
    template <bool kDraws, int kStoreState = -1>
    [[gnu::always_inline]] bool RunLine(unsigned dispatch, const SVStep& step, const SVFrame& frame,
                                        TractPlasticity* tract, Registers& registers, int& i, int length) const;
    template <bool kDraws>
    [[gnu::always_inline]] bool RunLineByLine(const SVFrame& frame, TractPlasticity* tract) const;
    template <int kThreaded>
    [[gnu::always_inline]] void RunStraightLine(int line, const SVFrame& frame, Registers& registers) const;
    [[gnu::always_inline]] bool RunUnrolled(const SVFrame& frame, TractPlasticity* tract) const;
    bool RunDrawing(const SVFrame& frame, TractPlasticity* tract) const;
    // Execute's table of entries: kThreadedCount for each line and for each
    // of the two records past the last, in SVStep::threaded order. A rule
    // made without entries asks Execute for it: instead of a run, Execute
    // leaves its address in the rule's first entry.
    static void* const* ThreadedEntries();
    struct WithoutEntries {};
    explicit SVRule(WithoutEntries) {}
    void SetEntry(int line) {
        const size_t at = static_cast<size_t>(line) * kThreadedCount + m_steps[static_cast<size_t>(line)].threaded;
        m_entries[static_cast<size_t>(line)] = ThreadedEntries()[at];
    }
    bool ExecuteBoundOutOfLine(const SVFrame& frame, TractPlasticity* tract) const;

    std::array<SVInstruction, kLength> m_instructions{};
    // Two records past the last line stop the run, for skips and go-tos
    // beyond it.
    std::array<SVStep, kLength + 2> m_steps{};
    // Where Execute's run goes for each line (and for the records past the
    // last, which end it), from the line's record.
    std::array<void*, kLength + 2> m_entries{};
    // Each line's operand value when it is the same on every run.
    std::array<float, kLength> m_constants{};
    int m_runLength = 0;
    bool m_draws = false;
    bool m_setsReinforcement = false;
    const float* m_chemicals = nullptr;
};

// ExecuteBound and Run are defined inline so that the lobe and tract passes, which
// run a rule once per neuron or dendrite, compile the interpreter into their
// loops.
#include "creature/brain/SVRuleExecute.h"
