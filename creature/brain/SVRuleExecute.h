#pragma once
// The rule interpreter, included by SVRule.h. Each line loads its operand
// value from the block and element SVRule::Prepare chose (with a switch only
// for the accumulator, random numbers and chemicals offset by a or b), then
// runs one switch on its step. Everything a line needs besides the frame and
// the registers was worked out when the line was set.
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

// Where a line's operand value comes from: the first two read element `at`
// of the line's block, the others need more.
enum OperandSource : std::uint8_t {
    kNoOperand = 0, kBlockElement, kAccumulator, kChemicalPlusA, kChemicalPlusB, kRandom
};

inline float Clamp(float y, float lo, float hi) { return y < lo ? lo : (y > hi ? hi : y); }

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

inline void SetChemical(ReinforcementRecord& record, float v) {
    record.chemical = static_cast<std::uint8_t>(static_cast<unsigned long>(Truncate(v)) & 0xFF);
    record.active = true;
}

}  // namespace svrule

inline bool SVRule::Execute(float* input, float* dendrite, float* neuron, float* spare, int a, int b,
                            TractPlasticity* tract) const {
    SVFrame frame;
    frame.Set(input, dendrite, neuron, spare, a, b);
    return Execute(frame, tract);
}

inline bool SVRule::Execute(SVFrame& frame, TractPlasticity* tract) const {
    frame.blocks[SVFrame::kConstants] = m_constants.data();
    frame.blocks[SVFrame::kChemicals] = m_chemicals ? m_chemicals : svrule::NoChemicals();
    if (m_draws) return RunDrawing(frame, tract);
    return Run<false>(frame, tract);
}

template <bool kDraws>
inline bool SVRule::Run(const SVFrame& frame, TractPlasticity* tract) const {
    using namespace svrule;
    const float* const input = frame.blocks[SVFrame::kInput];
    float* const dendrite = const_cast<float*>(frame.blocks[SVFrame::kDendrite]);
    float* const neuron = const_cast<float*>(frame.blocks[SVFrame::kNeuron]);
    float* const spare = const_cast<float*>(frame.blocks[SVFrame::kSpare]);
    float accumulator = input[0];
    float rate = 0.0f;
    bool result = false;

    const int length = m_runLength;
    for (int i = 0; i < length; ++i) {
        const SVStep& line = m_steps[static_cast<unsigned>(i)];
        float v = frame.blocks[line.block][line.at];
        if (line.source > kBlockElement) {
            const float* chemicals = frame.blocks[SVFrame::kChemicals];
            switch (line.source) {
            case kAccumulator: v = accumulator; break;
            case kChemicalPlusA: v = chemicals[(line.at + frame.a) & 0xFFu]; break;
            case kChemicalPlusB: v = chemicals[(line.at + frame.b) & 0xFFu]; break;
            default:
                if constexpr (kDraws) v = RandomFloat();
                break;
            }
        }

        switch (line.step) {
        case kStop: return result;
        case kBlank: *Target(frame, line) = 0.0f; break;
        case kStore: *Target(frame, line) = Clamp(accumulator, -1.0f, 1.0f); break;
        case kLoad: accumulator = v; break;
        case kIfEqual: if (!(accumulator == v)) ++i; break;
        case kIfNotEqual: if (!(accumulator != v)) ++i; break;
        case kIfGreater: if (!(accumulator > v)) ++i; break;
        case kIfLess: if (!(accumulator < v)) ++i; break;
        case kIfGreaterEqual: if (!(accumulator >= v)) ++i; break;
        case kIfLessEqual: if (!(accumulator <= v)) ++i; break;
        case kIfZero: if (!(v == 0.0f)) ++i; break;
        case kIfNonZero: if (!(v != 0.0f)) ++i; break;
        case kIfPositive: if (!(v > 0.0f)) ++i; break;
        case kIfNegative: if (!(v < 0.0f)) ++i; break;
        case kIfNonNegative: if (!(v >= 0.0f)) ++i; break;
        case kIfNonPositive: if (!(v <= 0.0f)) ++i; break;
        case kAdd: accumulator = accumulator + v; break;
        case kSubtract: accumulator = accumulator - v; break;
        case kSubtractFrom:
        case kFlipAround: accumulator = v - accumulator; break;
        case kMultiply: accumulator = accumulator * v; break;
        case kDivideBy: if (v != 0.0f) accumulator = accumulator / v; break;
        case kDivideInto: if (accumulator != 0.0f) accumulator = v / accumulator; break;
        case kMinIntoAcc: if (v < accumulator) accumulator = v; break;
        case kMaxIntoAcc: if (v > accumulator) accumulator = v; break;
        case kSetTendRate: rate = std::fabs(v); break;
        case kTendTo: accumulator = accumulator * (1.0f - rate) + v * rate; break;
        case kLoadNegation: accumulator = -v; break;
        case kLoadAbs: accumulator = std::fabs(v); break;
        case kDistance: accumulator = std::fabs(accumulator - v); break;
        case kNoOp: break;
        case kRegister: result = true; break;
        case kBoundInPositive: accumulator = Clamp(v, 0.0f, 1.0f); break;
        case kBoundInUnit: accumulator = Clamp(v, -1.0f, 1.0f); break;
        case kAddAndStore: {
            float* const element = Target(frame, line);
            *element = Clamp(*element + accumulator, -1.0f, 1.0f);
            break;
        }
        case kTendToAndStore: {
            float* const element = Target(frame, line);
            *element = Clamp(accumulator * (1.0f - rate) + *element * rate, -1.0f, 1.0f);
            break;
        }
        case kNominalThreshold: if (neuron[1] < v) neuron[1] = 0.0f; break;
        case kLeakageRate: rate = v; break;
        case kRestState: neuron[1] = neuron[1] * (1.0f - rate) + v * rate; break;
        case kInputGainHiLo: neuron[1] = neuron[1] * v; break;
        case kPersistence: neuron[0] = neuron[1] * (1.0f - v) + neuron[0] * v; break;
        case kSignalNoise:
            if constexpr (kDraws) neuron[0] = neuron[0] + v * RandomFloat();
            break;
        case kWinnerTakesAll:
            if (neuron[0] >= spare[0]) {
                spare[2] = 0.0f;
                neuron[2] = neuron[0];
                result = true;
            }
            break;
        case kShortTermRelax:
            if (tract) tract->weightExchangeRate = std::fabs(v);
            break;
        case kLongTermRelax:
            if (tract) {
                const float w0 = dendrite[0];
                const float w1 = dendrite[1];
                dendrite[0] = w0 + (w1 - w0) * tract->weightExchangeRate;
                dendrite[1] = w1 + (w0 - w1) * v;
            }
            break;
        case kStoreAbs: {
            const float magnitude = std::fabs(accumulator);
            *Target(frame, line) = magnitude > 1.0f ? 1.0f : magnitude;
            break;
        }
        case kStopIfZero: if (v == 0.0f) return result; break;
        case kStopIfNonZero: if (v != 0.0f) return result; break;
        case kIfZeroGoto: if (accumulator == 0.0f) i = JumpFrom(v, i, length); break;
        case kIfNonZeroGoto: if (accumulator != 0.0f) i = JumpFrom(v, i, length); break;
        case kDivideAddToNeuron1:
            if (v != 0.0f) {
                accumulator = accumulator / v;
                neuron[1] = Clamp(neuron[1] + accumulator, -1.0f, 1.0f);
            }
            break;
        case kMultiplyAddToNeuron1:
            accumulator = accumulator * v;
            neuron[1] = Clamp(neuron[1] + accumulator, -1.0f, 1.0f);
            break;
        case kGoto: i = JumpFrom(v, i, length); break;
        case kStopIfLess: if (accumulator < v) return result; break;
        case kStopIfGreater: if (accumulator > v) return result; break;
        case kStopIfLessEqual: if (accumulator <= v) return result; break;
        case kStopIfGreaterEqual: if (accumulator >= v) return result; break;
        case kReward1Threshold: if (tract) tract->reinforcement[0].threshold = Clamp(v, -1.0f, 1.0f); break;
        case kReward1Rate: if (tract) tract->reinforcement[0].rate = Clamp(v, -1.0f, 1.0f); break;
        case kReward1Chemical: if (tract) SetChemical(tract->reinforcement[0], v); break;
        case kReward2Threshold: if (tract) tract->reinforcement[1].threshold = Clamp(v, -1.0f, 1.0f); break;
        case kReward2Rate: if (tract) tract->reinforcement[1].rate = Clamp(v, -1.0f, 1.0f); break;
        case kReward2Chemical: if (tract) SetChemical(tract->reinforcement[1], v); break;
        case kPreserveNeuron: neuron[4] = neuron[StateIndex(v)]; break;
        case kRestoreNeuron: neuron[StateIndex(v)] = neuron[4]; break;
        case kPreserveSpare: spare[4] = spare[StateIndex(v)]; break;
        case kRestoreSpare: spare[StateIndex(v)] = spare[4]; break;
        case kIfNegativeGoto: if (accumulator < 0.0f) i = JumpFrom(v, i, length); break;
        case kIfPositiveGoto: if (accumulator > 0.0f) i = JumpFrom(v, i, length); break;
        default: __builtin_unreachable();
        }
    }
    return result;
}
