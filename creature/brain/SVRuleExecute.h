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
    kStop = 0, kBlank = 1, kStore = 2, kLoad = 3,
    kIfEqual = 4, kIfNotEqual, kIfGreater, kIfLess, kIfGreaterEqual, kIfLessEqual,
    kIfZero = 10, kIfNonZero, kIfPositive, kIfNegative, kIfNonNegative, kIfNonPositive,
    kAdd = 16, kSubtract, kSubtractFrom, kMultiply, kDivideBy, kDivideInto, kMinIntoAcc, kMaxIntoAcc,
    kSetTendRate = 24, kTendTo, kLoadNegation, kLoadAbs, kDistance, kFlipAround, kNoOp, kRegister,
    kBoundInPositive = 32, kBoundInUnit, kAddAndStore, kTendToAndStore,
    kNominalThreshold = 36, kLeakageRate, kRestState, kInputGainHiLo, kPersistence, kSignalNoise,
    kWinnerTakesAll = 42, kShortTermRelax, kLongTermRelax, kStoreAbs,
    kStopIfZero = 46, kStopIfNonZero, kIfZeroGoto, kIfNonZeroGoto, kDivideAddToNeuron1,
    kMultiplyAddToNeuron1, kGoto, kStopIfLess, kStopIfGreater, kStopIfLessEqual, kStopIfGreaterEqual,
    kReward1Threshold = 57, kReward1Rate, kReward1Chemical,
    kReward2Threshold = 60, kReward2Rate, kReward2Chemical,
    kPreserveNeuron = 63, kRestoreNeuron, kPreserveSpare, kRestoreSpare,
    kIfNegativeGoto = 67, kIfPositiveGoto
};

// Where a line's operand value comes from: a block element (`at` of the
// line's block; the sink for steps without an operand) or a value that needs
// more. kNoOperand marks a line never set, which reads 0.
enum OperandSource : std::uint8_t {
    kNoOperand = 0, kBlockElement, kAccumulator, kChemicalPlusA, kChemicalPlusB, kRandom
};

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
    if (target <= current) return current;
    if (target > length) return length;
    return static_cast<int>(target) - 1;
}

// Where a store on this line goes: one of the frame's writable blocks.
inline float* Target(const SVFrame& frame, const SVStep& step) {
    return const_cast<float*>(frame.blocks[step.array]) + step.element;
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

inline void SVRule::Bind(SVFrame& frame) const {
    frame.blocks[SVFrame::kConstants] = m_constants.data();
    frame.blocks[SVFrame::kChemicals] = m_chemicals ? m_chemicals : svrule::NoChemicals();
}

inline bool SVRule::Execute(SVFrame& frame, TractPlasticity* tract) const {
    Bind(frame);
    if (m_draws) return RunDrawing(frame, tract);
    return RunUnrolled(frame, tract);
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
// nothing (OMB_SV_PLAIN_STEP); their odd case is only the stop of a line
// never set.
#define OMB_SV_STEP(op)                                                        \
    case 2 * (op) + 1: v = SpecialOperand<kDraws>(step, frame, accumulator);  \
        goto operand_##op;                                                     \
    case 2 * (op): v = frame.blocks[step.block][step.at];                      \
    operand_##op
#define OMB_SV_PLAIN_STEP(op) \
    case 2 * (op) + 1:        \
    case 2 * (op)

template <bool kDraws>
inline bool SVRule::RunLine(const SVStep& step, const SVFrame& frame, TractPlasticity* tract, Registers& registers,
                            int& i, int length) const {
    using namespace svrule;
    float& accumulator = registers.accumulator;
    float& rate = registers.rate;
    bool& result = registers.result;
    // A line whose operand is an element of a block takes the even case of
    // its step, which loads it; one whose operand needs more takes the odd
    // case, which works the value out.
    float v;
    switch (step.dispatch) {
    OMB_SV_PLAIN_STEP(kStop): return false;
    OMB_SV_PLAIN_STEP(kBlank): *Target(frame, step) = 0.0f; break;
    OMB_SV_PLAIN_STEP(kStore): *Target(frame, step) = Clamp(accumulator, -1.0f, 1.0f); break;
    OMB_SV_STEP(kLoad): accumulator = v; break;
    OMB_SV_STEP(kIfEqual): if (!(accumulator == v)) ++i; break;
    OMB_SV_STEP(kIfNotEqual): if (!(accumulator != v)) ++i; break;
    OMB_SV_STEP(kIfGreater): if (!(accumulator > v)) ++i; break;
    OMB_SV_STEP(kIfLess): if (!(accumulator < v)) ++i; break;
    OMB_SV_STEP(kIfGreaterEqual): if (!(accumulator >= v)) ++i; break;
    OMB_SV_STEP(kIfLessEqual): if (!(accumulator <= v)) ++i; break;
    OMB_SV_STEP(kIfZero): if (!(v == 0.0f)) ++i; break;
    OMB_SV_STEP(kIfNonZero): if (!(v != 0.0f)) ++i; break;
    OMB_SV_STEP(kIfPositive): if (!(v > 0.0f)) ++i; break;
    OMB_SV_STEP(kIfNegative): if (!(v < 0.0f)) ++i; break;
    OMB_SV_STEP(kIfNonNegative): if (!(v >= 0.0f)) ++i; break;
    OMB_SV_STEP(kIfNonPositive): if (!(v <= 0.0f)) ++i; break;
    OMB_SV_STEP(kAdd): accumulator = accumulator + v; break;
    OMB_SV_STEP(kSubtract): accumulator = accumulator - v; break;
    OMB_SV_STEP(kSubtractFrom): accumulator = v - accumulator; break;
    OMB_SV_STEP(kFlipAround): accumulator = v - accumulator; break;
    OMB_SV_STEP(kMultiply): accumulator = accumulator * v; break;
    OMB_SV_STEP(kDivideBy): if (v != 0.0f) accumulator = accumulator / v; break;
    OMB_SV_STEP(kDivideInto): if (accumulator != 0.0f) accumulator = v / accumulator; break;
    OMB_SV_STEP(kMinIntoAcc): if (v < accumulator) accumulator = v; break;
    OMB_SV_STEP(kMaxIntoAcc): if (v > accumulator) accumulator = v; break;
    OMB_SV_STEP(kSetTendRate): rate = std::fabs(v); break;
    OMB_SV_STEP(kTendTo): accumulator = accumulator * (1.0f - rate) + v * rate; break;
    OMB_SV_STEP(kLoadNegation): accumulator = -v; break;
    OMB_SV_STEP(kLoadAbs): accumulator = std::fabs(v); break;
    OMB_SV_STEP(kDistance): accumulator = std::fabs(accumulator - v); break;
    OMB_SV_PLAIN_STEP(kNoOp): break;
    OMB_SV_PLAIN_STEP(kRegister): result = true; break;
    OMB_SV_STEP(kBoundInPositive): accumulator = Clamp(v, 0.0f, 1.0f); break;
    OMB_SV_STEP(kBoundInUnit): accumulator = Clamp(v, -1.0f, 1.0f); break;
    OMB_SV_PLAIN_STEP(kAddAndStore): {
        float* const element = Target(frame, step);
        *element = Clamp(*element + accumulator, -1.0f, 1.0f);
        break;
    }
    OMB_SV_PLAIN_STEP(kTendToAndStore): {
        float* const element = Target(frame, step);
        *element = Clamp(accumulator * (1.0f - rate) + *element * rate, -1.0f, 1.0f);
        break;
    }
    OMB_SV_STEP(kNominalThreshold): if (NeuronArray(frame)[1] < v) NeuronArray(frame)[1] = 0.0f; break;
    OMB_SV_STEP(kLeakageRate): rate = v; break;
    OMB_SV_STEP(kRestState): NeuronArray(frame)[1] = NeuronArray(frame)[1] * (1.0f - rate) + v * rate; break;
    OMB_SV_STEP(kInputGainHiLo): NeuronArray(frame)[1] = NeuronArray(frame)[1] * v; break;
    OMB_SV_STEP(kPersistence): NeuronArray(frame)[0] = NeuronArray(frame)[1] * (1.0f - v) + NeuronArray(frame)[0] * v; break;
    OMB_SV_STEP(kSignalNoise):
        if constexpr (kDraws) NeuronArray(frame)[0] = NeuronArray(frame)[0] + v * RandomFloat();
        break;
    OMB_SV_PLAIN_STEP(kWinnerTakesAll):
        if (NeuronArray(frame)[0] >= SpareArray(frame)[0]) {
            SpareArray(frame)[2] = 0.0f;
            NeuronArray(frame)[2] = NeuronArray(frame)[0];
            result = true;
        }
        break;
    OMB_SV_STEP(kShortTermRelax):
        if (tract) tract->weightExchangeRate = std::fabs(v);
        break;
    OMB_SV_STEP(kLongTermRelax):
        if (tract) {
            const float w0 = DendriteArray(frame)[0];
            const float w1 = DendriteArray(frame)[1];
            DendriteArray(frame)[0] = w0 + (w1 - w0) * tract->weightExchangeRate;
            DendriteArray(frame)[1] = w1 + (w0 - w1) * v;
        }
        break;
    OMB_SV_PLAIN_STEP(kStoreAbs): {
        const float magnitude = std::fabs(accumulator);
        *Target(frame, step) = magnitude > 1.0f ? 1.0f : magnitude;
        break;
    }
    OMB_SV_STEP(kStopIfZero): if (v == 0.0f) return false; break;
    OMB_SV_STEP(kStopIfNonZero): if (v != 0.0f) return false; break;
    OMB_SV_STEP(kIfZeroGoto): if (accumulator == 0.0f) i = JumpFrom(v, i, length); break;
    OMB_SV_STEP(kIfNonZeroGoto): if (accumulator != 0.0f) i = JumpFrom(v, i, length); break;
    OMB_SV_STEP(kDivideAddToNeuron1):
        if (v != 0.0f) {
            accumulator = accumulator / v;
            NeuronArray(frame)[1] = Clamp(NeuronArray(frame)[1] + accumulator, -1.0f, 1.0f);
        }
        break;
    OMB_SV_STEP(kMultiplyAddToNeuron1):
        accumulator = accumulator * v;
        NeuronArray(frame)[1] = Clamp(NeuronArray(frame)[1] + accumulator, -1.0f, 1.0f);
        break;
    OMB_SV_STEP(kGoto): i = JumpFrom(v, i, length); break;
    OMB_SV_STEP(kStopIfLess): if (accumulator < v) return false; break;
    OMB_SV_STEP(kStopIfGreater): if (accumulator > v) return false; break;
    OMB_SV_STEP(kStopIfLessEqual): if (accumulator <= v) return false; break;
    OMB_SV_STEP(kStopIfGreaterEqual): if (accumulator >= v) return false; break;
    OMB_SV_STEP(kReward1Threshold): if (tract) tract->reinforcement[0].threshold = Clamp(v, -1.0f, 1.0f); break;
    OMB_SV_STEP(kReward1Rate): if (tract) tract->reinforcement[0].rate = Clamp(v, -1.0f, 1.0f); break;
    OMB_SV_STEP(kReward1Chemical): if (tract) SetChemical(tract->reinforcement[0], v); break;
    OMB_SV_STEP(kReward2Threshold): if (tract) tract->reinforcement[1].threshold = Clamp(v, -1.0f, 1.0f); break;
    OMB_SV_STEP(kReward2Rate): if (tract) tract->reinforcement[1].rate = Clamp(v, -1.0f, 1.0f); break;
    OMB_SV_STEP(kReward2Chemical): if (tract) SetChemical(tract->reinforcement[1], v); break;
    OMB_SV_STEP(kPreserveNeuron): NeuronArray(frame)[4] = NeuronArray(frame)[StateIndex(v)]; break;
    OMB_SV_STEP(kRestoreNeuron): NeuronArray(frame)[StateIndex(v)] = NeuronArray(frame)[4]; break;
    OMB_SV_STEP(kPreserveSpare): SpareArray(frame)[4] = SpareArray(frame)[StateIndex(v)]; break;
    OMB_SV_STEP(kRestoreSpare): SpareArray(frame)[StateIndex(v)] = SpareArray(frame)[4]; break;
    OMB_SV_STEP(kIfNegativeGoto): if (accumulator < 0.0f) i = JumpFrom(v, i, length); break;
    OMB_SV_STEP(kIfPositiveGoto): if (accumulator > 0.0f) i = JumpFrom(v, i, length); break;
    default: __builtin_unreachable();
    }
    return true;
}

#undef OMB_SV_STEP
#undef OMB_SV_PLAIN_STEP

template <bool kDraws>
inline bool SVRule::RunLineByLine(const SVFrame& frame, TractPlasticity* tract) const {
    Registers registers{frame.blocks[SVFrame::kInput][0]};
    const int length = m_runLength;
    for (int i = 0; i < length; ++i)
        if (!RunLine<kDraws>(m_steps[static_cast<unsigned>(i)], frame, tract, registers, i, length)) break;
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
        if (powerOfTwo && line >= length) break;
        if (line < next) continue;
        int i = line;
        if (!RunLine<false>(m_steps[static_cast<unsigned>(line)], frame, tract, registers, i, length)) break;
        next = i + 1;
    }
    return registers.result;
}
