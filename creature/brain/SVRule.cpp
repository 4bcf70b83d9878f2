#include "creature/brain/SVRule.h"

#include <cmath>
#include <ostream>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/brain/DumpWriter.h"
#include "creature/brain/SVRuleRounding.h"
#include "creature/brain/TractPlasticity.h"

static PersistantObject* MakeSVRule() { return new SVRule; }
static int svRuleRegistration = ClassRegistry::Register("SVRule", MakeSVRule);

namespace {
// Operand values are operand / 248, so that 248 reads as 1.
constexpr float kOperandScale = 248.0f;
constexpr int kArrayElementMax = SVRule::kArraySize - 1;
constexpr int kByteMax = 255;

const float* NoChemicals() {
    static const float none[SVRule::kChemicalCount] = {};
    return none;
}

inline float Clamp(float y, float lo, float hi) { return y < lo ? lo : (y > hi ? hi : y); }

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

// The target index of a go-to: the next line to run, kEnd to stop, or
// kIgnore when the jump does not go forward.
constexpr int kIgnore = -1;
constexpr int kEnd = SVRule::kLength + 1;
inline int GotoTarget(float v, int current) {
    const long target = svrule::Round(v) - 1;
    if (target > SVRule::kLength) return kEnd;
    if (target <= current) return kIgnore;
    return static_cast<int>(target);
}

inline void SetChemical(ReinforcementRecord& record, float v) {
    record.chemical = static_cast<std::uint8_t>(static_cast<unsigned long>(svrule::Truncate(v)) & 0xFF);
    record.active = true;
}
}  // namespace

const char* SVRule::GetClassName() const { return "SVRule"; }

int SVRule::MaxOperand(int operandType) {
    return operandType >= 1 && operandType <= 4 ? kArrayElementMax : kByteMax;
}

float* SVRule::ScratchBlock() {
    static float scratch[kArraySize] = {};
    return scratch;
}

void SVRule::Prepare(SVInstruction& instruction) {
    switch (instruction.opcode) {
    case kStop: case kNoOp: case kRegister: case kWinnerTakesAll:
    case kBlank: case kStore: case kAddAndStore: case kTendToAndStore: case kStoreAbs:
        instruction.takesOperand = false;
        break;
    default: instruction.takesOperand = true; break;
    }
    const float x = instruction.value;
    switch (instruction.operandType) {
    case 10: instruction.constant = 1.0f; break;
    case 11: instruction.constant = x; break;
    case 12: instruction.constant = -x; break;
    case 13: instruction.constant = x * 10.0f; break;
    case 14: instruction.constant = x * 0.1f; break;
    case 15: instruction.constant = static_cast<float>(svrule::Round(x * kOperandScale)); break;
    default: instruction.constant = 0.0f; break;
    }
}

void SVRule::SetInstruction(int line, int opcode, int operandType, int operand) {
    SVInstruction& instruction = m_instructions[line];
    instruction.opcode = opcode;
    instruction.operandType = operandType;
    instruction.operand = operand;
    const float value = static_cast<float>(operand) / kOperandScale;
    instruction.value = value > 1.0f ? 1.0f : value;
    Prepare(instruction);
}

bool SVRule::SetFloat(int line, float value) {
    if (line < 0 || line >= kLength || !(value >= -1.0f && value <= 1.0f)) return false;
    m_instructions[line].value = value;
    Prepare(m_instructions[line]);
    return true;
}

bool SVRule::Write(OmbrelianArchive& archive) const {
    for (const SVInstruction& instruction : m_instructions) {
        archive.WriteInt32(static_cast<int32_t>(instruction.opcode));
        archive.WriteInt32(static_cast<int32_t>(instruction.operandType));
        archive.WriteInt32(static_cast<int32_t>(instruction.operand));
        archive.WriteInt32(instruction.value);
    }
    return true;
}

bool SVRule::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < 3) return false;
    for (SVInstruction& instruction : m_instructions) {
        int32_t opcode = 0, operandType = 0, operand = 0;
        archive.ReadInt32(opcode);
        archive.ReadInt32(operandType);
        archive.ReadInt32(operand);
        archive.ReadInt32(instruction.value);
        if (opcode < 0 || opcode > kMaxOpcode || operandType < 0 || operandType > kMaxOperandType || operand < 0 ||
            operand > MaxOperand(operandType))
            return false;
        instruction.opcode = opcode;
        instruction.operandType = operandType;
        instruction.operand = operand;
        Prepare(instruction);
    }
    return true;
}

void SVRule::Dump(std::ostream& out) const {
    for (const SVInstruction& instruction : m_instructions) {
        dump::Int32(out, instruction.opcode);
        dump::Int32(out, instruction.operandType);
        dump::Int32(out, instruction.operand);
        dump::Float32(out, instruction.value);
    }
}

bool SVRule::Execute(float* input, float* dendrite, float* neuron, float* spare, int a, int b,
                     TractPlasticity* tract) const {
    const float* chemicals = m_chemicals ? m_chemicals : NoChemicals();
    // Store opcodes address an element of one of these by operand type.
    float* const arrays[] = {input, dendrite, neuron, spare};
    float accumulator = input[0];
    float rate = 0.0f;
    bool result = false;

    for (int i = 0; i < kLength; ++i) {
        const SVInstruction& instruction = m_instructions[i];
        const unsigned arrayIndex = static_cast<unsigned>(instruction.operandType) - 1u;
        float* const element = arrayIndex < 4u ? &arrays[arrayIndex][instruction.operand & kArrayElementMax] : nullptr;

        float v = 0.0f;
        if (instruction.takesOperand) {
            const unsigned n = static_cast<unsigned>(instruction.operand);
            switch (instruction.operandType) {
            case 0: v = accumulator; break;
            case 1: case 2: case 3: case 4: v = *element; break;
            case 5: v = RandomFloat(); break;
            case 6: v = chemicals[(n + static_cast<unsigned>(a)) & 0xFFu]; break;
            case 7: v = chemicals[n & 0xFFu]; break;
            case 8: v = chemicals[(n + static_cast<unsigned>(b)) & 0xFFu]; break;
            default: v = instruction.constant; break;
            }
        }

        int target = kIgnore;
        switch (instruction.opcode) {
        case kStop: return result;
        case kBlank: if (element) *element = 0.0f; break;
        case kStore: if (element) *element = Clamp(accumulator, -1.0f, 1.0f); break;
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
        case kAddAndStore: if (element) *element = Clamp(*element + accumulator, -1.0f, 1.0f); break;
        case kTendToAndStore:
            if (element) *element = Clamp(accumulator * (1.0f - rate) + *element * rate, -1.0f, 1.0f);
            break;
        case kNominalThreshold: if (neuron[1] < v) neuron[1] = 0.0f; break;
        case kLeakageRate: rate = v; break;
        case kRestState: neuron[1] = neuron[1] * (1.0f - rate) + v * rate; break;
        case kInputGainHiLo: neuron[1] = neuron[1] * v; break;
        case kPersistence: neuron[0] = neuron[1] * (1.0f - v) + neuron[0] * v; break;
        case kSignalNoise: neuron[0] = neuron[0] + v * RandomFloat(); break;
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
        case kStoreAbs:
            if (element) {
                const float magnitude = std::fabs(accumulator);
                *element = magnitude > 1.0f ? 1.0f : magnitude;
            }
            break;
        case kStopIfZero: if (v == 0.0f) return result; break;
        case kStopIfNonZero: if (v != 0.0f) return result; break;
        case kIfZeroGoto: if (accumulator == 0.0f) target = GotoTarget(v, i); break;
        case kIfNonZeroGoto: if (accumulator != 0.0f) target = GotoTarget(v, i); break;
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
        case kGoto: target = GotoTarget(v, i); break;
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
        case kPreserveNeuron: neuron[4] = neuron[svrule::StateIndex(v)]; break;
        case kRestoreNeuron: neuron[svrule::StateIndex(v)] = neuron[4]; break;
        case kPreserveSpare: spare[4] = spare[svrule::StateIndex(v)]; break;
        case kRestoreSpare: spare[svrule::StateIndex(v)] = spare[4]; break;
        case kIfNegativeGoto: if (accumulator < 0.0f) target = GotoTarget(v, i); break;
        case kIfPositiveGoto: if (accumulator > 0.0f) target = GotoTarget(v, i); break;
        default: break;
        }
        if (target == kEnd) return result;
        if (target != kIgnore) i = target - 1;
    }
    return result;
}
