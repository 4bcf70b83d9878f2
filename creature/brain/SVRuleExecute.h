#pragma once
// The rule interpreter, included by SVRule.h. Each line loads its operand
// from the block and element SVRule::Prepare chose, then runs one switch on
// its step (with an extra case per step for the accumulator, random numbers
// and chemicals offset by a or b). Everything a line needs besides the frame
// and the registers was worked out when the line was set. Rules that draw
// random numbers run the lines in a plain loop; the others run an unrolled
// copy of the same lines.
#include <cmath>
#include <cstdint>

#include "common/Random.h"
#include "creature/brain/SVRuleRounding.h"
#include "creature/brain/TractPlasticity.h"

namespace svrule {

enum Opcode {
    kStop = 0,
    kBlank = 1,
    kStore = 2,
    kLoad = 3,
    kIfEqual = 4,
    kIfNotEqual,
    kIfGreater,
    kIfLess,
    kIfGreaterEqual,
    kIfLessEqual,
    kIfZero = 10,
    kIfNonZero,
    kIfPositive,
    kIfNegative,
    kIfNonNegative,
    kIfNonPositive,
    kAdd = 16,
    kSubtract,
    kSubtractFrom,
    kMultiply,
    kDivideBy,
    kDivideInto,
    kMinIntoAcc,
    kMaxIntoAcc,
    kSetTendRate = 24,
    kTendTo,
    kLoadNegation,
    kLoadAbs,
    kDistance,
    kFlipAround,
    kNoOp,
    kRegister,
    kBoundInPositive = 32,
    kBoundInUnit,
    kAddAndStore,
    kTendToAndStore,
    kNominalThreshold = 36,
    kLeakageRate,
    kRestState,
    kInputGainHiLo,
    kPersistence,
    kSignalNoise,
    kWinnerTakesAll = 42,
    kShortTermRelax,
    kLongTermRelax,
    kStoreAbs,
    kStopIfZero = 46,
    kStopIfNonZero,
    kIfZeroGoto,
    kIfNonZeroGoto,
    kDivideAddToNeuron1,
    kMultiplyAddToNeuron1,
    kGoto,
    kStopIfLess,
    kStopIfGreater,
    kStopIfLessEqual,
    kStopIfGreaterEqual,
    kReward1Threshold = 57,
    kReward1Rate,
    kReward1Chemical,
    kReward2Threshold = 60,
    kReward2Rate,
    kReward2Chemical,
    kPreserveNeuron = 63,
    kRestoreNeuron,
    kPreserveSpare,
    kRestoreSpare,
    kIfNegativeGoto = 67,
    kIfPositiveGoto
};

// Where a line's operand value comes from: a block element (`at` of the
// line's block; the sink for steps without an operand) or a value that needs
// more. kNoOperand marks a line never set, which reads 0.
enum OperandSource : std::uint8_t {
    kNoOperand = 0,
    kBlockElement,
    kAccumulator,
    kChemicalPlusA,
    kChemicalPlusB,
    kRandom
};

// Steps that store the accumulator, or a value worked out from it, to the
// line's array element.
constexpr bool Stores(int opcode) {
    return opcode == kBlank || opcode == kStore || opcode == kAddAndStore || opcode == kTendToAndStore ||
           opcode == kStoreAbs;
}

// y held to lo .. hi (NaN stays NaN), as two selects the compiler can make
// branch-free.
inline float Clamp(float y, float lo, float hi) {
    const float atLeastLo = y < lo ? lo : y;
    return atLeastLo > hi ? hi : atLeastLo;
}

inline const float* NoChemicals() {
    static const float none[256] = {};
    return none;
}

// Where a go-to on line current leaves the loop counter before its
// increment: unchanged when the jump does not go forward, past the last line
// when it goes beyond it (the run stops), else just before the target line.
inline int JumpFrom(float v, int current, int length) {
    const long target = Round(v) - 1;
    if (target <= current)
        return current;
    if (target > length)
        return length;
    return static_cast<int>(target) - 1;
}

// Where a store on this line goes: one of the frame's writable blocks.
inline float* Target(const SVFrame& frame, const SVStep& step) {
    return const_cast<float*>(frame.blocks[step.array]) + step.element;
}

// Where a store on this line goes: the neuron's state kState when the caller
// knows the line stores there, else as the line's record says.
template <int kState>
inline float& StoreTarget(const SVFrame& frame, const SVStep& step) {
    if constexpr (kState >= 0)
        return const_cast<float*>(frame.blocks[SVFrame::kNeuron])[kState];
    else
        return *Target(frame, step);
}

// What a line's step names `element`: where its store goes, for steps that
// store, and for others nothing, so that their lines work out no address
// (loads kept for their faults' sake even where nothing uses them).
struct NoElement {};
template <int kOpcode, int kState>
inline decltype(auto) ElementOf(const SVFrame& frame, const SVStep& step) {
    if constexpr (Stores(kOpcode))
        return StoreTarget<kState>(frame, step);
    else
        return NoElement{};
}

// The arrays some steps address directly, read only by the lines that use them.
inline float* DendriteArray(const SVFrame& frame) { return const_cast<float*>(frame.blocks[SVFrame::kDendrite]); }
inline float* NeuronArray(const SVFrame& frame) { return const_cast<float*>(frame.blocks[SVFrame::kNeuron]); }
inline float* SpareArray(const SVFrame& frame) { return const_cast<float*>(frame.blocks[SVFrame::kSpare]); }

inline void SetChemical(ReinforcementRecord& record, float v) {
    record.chemical = static_cast<std::uint8_t>(static_cast<unsigned long>(Truncate(v)) & 0xFF);
    record.active = true;
}

// A line's operand when it is not an element of a block: the accumulator, a
// chemical indexed by at + a or at + b, or a random number (drawing rules
// only). Without drawing it is worked out without branches.
template <bool kDraws>
[[gnu::always_inline]] inline float SpecialOperand(const SVStep& step, const SVFrame& frame, float accumulator) {
    const float* chemicals = frame.blocks[SVFrame::kChemicals];
    if constexpr (kDraws) {
        switch (step.source) {
        case kAccumulator: return accumulator;
        case kChemicalPlusA: return chemicals[(step.at + frame.a) & 0xFFu];
        case kChemicalPlusB: return chemicals[(step.at + frame.b) & 0xFFu];
        case kRandom: return RandomFloat();
        default: return 0.0f;
        }
    } else {
        const unsigned offset = step.source == kChemicalPlusA ? frame.a : frame.b;
        const float chemical = chemicals[(step.at + offset) & 0xFFu];
        return step.source == kAccumulator ? accumulator : chemical;
    }
}

}  // namespace svrule

#include "creature/brain/SVRuleSteps.h"

inline void SVRule::Bind(SVFrame& frame) const {
    frame.blocks[SVFrame::kConstants] = m_constants.data();
    frame.blocks[SVFrame::kChemicals] = m_chemicals ? m_chemicals : svrule::NoChemicals();
}

template <bool kMayDraw>
inline bool SVRule::ExecuteBound(const SVFrame& frame, TractPlasticity* tract) const {
    if constexpr (kMayDraw)
        return ExecuteBoundOutOfLine(frame, tract);
    else
        return RunUnrolled(frame, tract);
}

// The two cases of a step in RunLine: its operand still to be worked out by
// SpecialOperand, or an element of its block. Steps without an operand load
// nothing; their odd case is only the stop of a line never set.
#define OMB_SV_SWITCH_STEP(ctx, op, ...)                                                        \
    case 2 * (op) + 1: v = SpecialOperand<kDraws>(step, frame, accumulator); goto operand_##op; \
    case 2 * (op):                                                                              \
        v = frame.blocks[step.block][step.at];                                                  \
        operand_##op : __VA_ARGS__
#define OMB_SV_SWITCH_PLAIN_STEP(ctx, op, ...)                                     \
    case 2 * (op) + 1:                                                             \
    case 2 * (op): {                                                               \
        [[maybe_unused]] auto&& element = ElementOf<op, kStoreState>(frame, step); \
        __VA_ARGS__                                                                \
    }
#define OMB_SV_NEXT(ctx) break;
#define OMB_SV_STOP(ctx) return false

template <bool kDraws, int kStoreState>
inline bool SVRule::RunLine(unsigned dispatch, const SVStep& step, const SVFrame& frame, TractPlasticity* tract,
                            Registers& registers, int& i, int length) const {
    using namespace svrule;
    float& accumulator = registers.accumulator;
    float& rate = registers.rate;
    bool& result = registers.result;
    float& neuron0 = NeuronArray(frame)[0];
    float& neuron1 = NeuronArray(frame)[1];
    // A line whose operand is an element of a block takes the even case of
    // its step, which loads it; one whose operand needs more takes the odd
    // case, which works the value out.
    float v;
    switch (dispatch) {
        OMB_SV_STEPS(OMB_SV_SWITCH_STEP, OMB_SV_SWITCH_PLAIN_STEP, 0)
    default: __builtin_unreachable();
    }
    return true;
}

#undef OMB_SV_SWITCH_STEP
#undef OMB_SV_SWITCH_PLAIN_STEP
#undef OMB_SV_NEXT
#undef OMB_SV_STOP

template <bool kDraws>
inline bool SVRule::RunLineByLine(const SVFrame& frame, TractPlasticity* tract) const {
    Registers registers{frame.blocks[SVFrame::kInput][0]};
    const int length = m_runLength;
    for (int i = 0; i < length; ++i) {
        const SVStep& step = m_steps[static_cast<unsigned>(i)];
        if (!RunLine<kDraws>(step.dispatch, step, frame, tract, registers, i, length))
            break;
    }
    return registers.result;
}

// The same lines as RunLineByLine, but each line has its own copy of the
// dispatch, so the processor learns each line's step on its own, and the
// lines' records sit at fixed places. Lines before `next` were passed by a
// skip or a go-to. A run shorter than 16 lines ends on a stop line, which
// would end it anyway: the length is tested only after lines 1, 2, 4 and 8,
// to spare short rules most of their stop line and long ones most tests.
inline bool SVRule::RunUnrolled(const SVFrame& frame, TractPlasticity* tract) const {
    Registers registers{frame.blocks[SVFrame::kInput][0]};
    const int length = m_runLength;
    int next = 0;
#pragma GCC unroll 16
    for (int line = 0; line < kLength; ++line) {
        const bool powerOfTwo = line > 0 && (line & (line - 1)) == 0;
        if (powerOfTwo && line >= length)
            break;
        if (line < next)
            continue;
        int i = line;
        const SVStep& step = m_steps[static_cast<unsigned>(line)];
        if (!RunLine<false>(step.dispatch, step, frame, tract, registers, i, length))
            break;
        next = i + 1;
    }
    return registers.result;
}

template <int kThreaded>
inline void SVRule::RunStraightLine(int line, const SVFrame& frame, Registers& registers) const {
    constexpr int kStep = kThreaded / kThreadedKinds, kKind = kThreaded % kThreadedKinds;
    constexpr int kStoreState = kKind == kThreadedState0 ? 0 : (kKind == kThreadedState1 ? 1 : -1);
    static_assert(kKind == kThreadedBlock || kStoreState >= 0);
    int i = line;
    RunLine<false, kStoreState>(2 * kStep, m_steps[static_cast<unsigned>(line)], frame, nullptr, registers, i,
                                m_runLength);
}

// None of these steps stops the run, so every line runs, left to right.
template <int... kThreaded>
inline bool SVRule::RunStraight(const SVFrame& frame) const {
    Registers registers{frame.blocks[SVFrame::kInput][0]};
    int line = 0;
    (RunStraightLine<kThreaded>(line++, frame, registers), ...);
    return registers.result;
}
