/*
 * Keeps a rule's instructions in step with what is worked out from them. A change made by
 * SetInstruction, SetFloat or Read goes through Prepare, which turns one line into its record,
 * interpreter entry and constant. Unless only a value changed, PrepareRun then sums up the whole
 * rule as a run length and two flags. The run loops go by these results, so a changed line must be
 * prepared before the next run. When a bound rule runs out of line, the draw flag sends it either
 * to the plain loop or to Execute.
 */
#include "creature/brain/SVRule.h"

#include <ostream>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "creature/brain/DumpWriter.h"

static PersistantObject* MakeSVRule() { return new SVRule; }
// The variable exists for its initialiser, which registers the factory under the class name during
// static initialisation.
static int svRuleRegistration = ClassRegistry::Register("SVRule", MakeSVRule);

namespace {
// Operand values are operand / 248, so that 248 reads as 1.
constexpr float kOperandScale = 248.0f;
constexpr int kArrayElementMax = SVRule::kArraySize - 1;
constexpr int kByteMax = 255;
constexpr int kFirstArrayType = 1, kLastArrayType = 4;
// The neuron states the out-of-line interpreter keeps in registers.
constexpr int kRegisterStates = 2;

using namespace svrule;

// Opcodes listed here load no operand, so Prepare points their lines at the sink whatever their
// operand type says. Go-tos are not listed: their operand is the target line.
bool TakesOperand(int opcode) {
    switch (opcode) {
    case kStop:
    case kNoOp:
    case kRegister:
    case kWinnerTakesAll:
    case kBlank:
    case kStore:
    case kAddAndStore:
    case kTendToAndStore:
    case kStoreAbs: return false;
    default: return true;
    }
}

// Relies on the conditional opcodes being numbered without a gap, 4 to 15.
bool SkipsNextLine(int opcode) { return opcode >= kIfEqual && opcode <= kIfNonPositive; }

bool Jumps(int opcode) {
    return opcode == kIfZeroGoto || opcode == kIfNonZeroGoto || opcode == kGoto || opcode == kIfNegativeGoto ||
           opcode == kIfPositiveGoto;
}

OperandSource SourceOf(int operandType) {
    switch (operandType) {
    case 0: return kAccumulator;
    case 5: return kRandom;
    case 6: return kChemicalPlusA;
    case 8: return kChemicalPlusB;
    default: return kBlockElement;
    }
}

// The block a line reads its operand from.
SVFrame::Block BlockOf(int operandType) {
    switch (operandType) {
    case 1: return SVFrame::kInput;
    case 2: return SVFrame::kDendrite;
    case 3: return SVFrame::kNeuron;
    case 4: return SVFrame::kSpare;
    case 6:
    case 7:
    case 8: return SVFrame::kChemicals;
    // The accumulator and random numbers are not loaded from a block, so the sink merely fills the
    // field.
    case 0:
    case 5: return SVFrame::kSink;
    default: return SVFrame::kConstants;
    }
}
// How the out-of-line interpreter finds a line's operand, or the element it
// stores to (see SVStep::threaded).
int ThreadedKind(const SVStep& step, int opcode) {
    // The array field follows from the operand type alone, so it can name the neuron even for a
    // line that loads nothing from it.
    const bool neuronState = step.array == SVFrame::kNeuron && step.element < kRegisterStates;
    if (Stores(opcode))
        return neuronState ? kThreadedState0 + step.element : kThreadedBlock;
    if (step.source == kAccumulator)
        return kThreadedAccumulator;
    if (step.source != kBlockElement)
        return kThreadedSpecial;
    if (step.block == SVFrame::kConstants)
        return kThreadedConstant;
    // The block is tested too because a line without an operand loads from the sink even when its
    // type is 3; it must not count as a neuron state.
    return step.block == SVFrame::kNeuron && neuronState ? kThreadedState0 + step.element : kThreadedBlock;
}
}  // namespace

SVRule::SVRule() {
    // Covers the two records past the last line as well, since a skip or go-to can land there and
    // needs an entry to go to.
    for (int line = 0; line < kLength + 2; ++line)
        SetEntry(line);
}

const char* SVRule::GetClassName() const { return "SVRule"; }

int SVRule::MaxOperand(int operandType) { return operandType >= 1 && operandType <= 4 ? kArrayElementMax : kByteMax; }

float* SVRule::ScratchBlock() {
    // Zeroed once, then shared by all callers: what one run stores here is still there for the
    // next unless it is overwritten.
    static float scratch[kArraySize] = {};
    return scratch;
}

// The order matters: ThreadedKind reads the array, element, source and block set before it, and
// SetEntry reads the threaded code.
void SVRule::Prepare(int line) {
    const SVInstruction& instruction = m_instructions[static_cast<size_t>(line)];
    SVStep& step = m_steps[static_cast<size_t>(line)];
    const int type = instruction.operandType;
    const bool addressesArray = type >= kFirstArrayType && type <= kLastArrayType;
    step.array = addressesArray ? static_cast<std::uint8_t>(type) : SVFrame::kSink;
    // The mask keeps the element within the 8 floats, so operand 10 would address element 2.
    step.element = addressesArray ? static_cast<std::uint8_t>(instruction.operand & kArrayElementMax) : 0;

    const int opcode = instruction.opcode;
    step.step = static_cast<std::uint8_t>(opcode >= 0 && opcode <= kMaxOpcode ? opcode : kNoOp);
    const bool takesOperand = TakesOperand(opcode);
    // A step without an operand reads the sink like any block element: a
    // load whose value nothing uses costs less than a branch around it.
    step.source = takesOperand ? SourceOf(type) : OperandSource{kBlockElement};
    step.block = takesOperand ? BlockOf(type) : SVFrame::kSink;
    // A load (step 3) gives 6 for a block element and 7 for the accumulator, a random number or an
    // offset chemical.
    step.dispatch = static_cast<std::uint8_t>(2 * step.step + (step.source == kBlockElement ? 0 : 1));
    // With 6 kinds per step, a load of the line's constant gives 6 * 3 + 4 = 22, and a store to
    // neuron state 1 gives 6 * 2 + 3 = 15.
    step.threaded = static_cast<std::uint16_t>(kThreadedKinds * step.step + ThreadedKind(step, opcode));
    SetEntry(line);
    switch (step.block) {
    // The sink is a single float, so 0 is its one valid element.
    case SVFrame::kSink: step.at = 0; break;
    // The constants block holds one value per line, so the line number is the index.
    case SVFrame::kConstants: step.at = static_cast<std::uint8_t>(line); break;
    case SVFrame::kChemicals: step.at = static_cast<std::uint8_t>(instruction.operand & kByteMax); break;
    default: step.at = step.element; break;
    }

    const float x = instruction.value;
    float& constant = m_constants[static_cast<size_t>(line)];
    switch (type) {
    case 10: constant = 1.0f; break;
    case 11: constant = x; break;
    case 12: constant = -x; break;
    case 13: constant = x * 10.0f; break;
    case 14: constant = x * 0.1f; break;
    // Turns the scaled value back into a whole number: operand 124 is held as 0.5 and gives 124,
    // while 255 is capped at 1 and gives 248.
    case 15: constant = static_cast<float>(svrule::Round(x * kOperandScale)); break;
    default: constant = 0.0f; break;
    }
}

// A run ends at the first stop unless a go-to before it or a skip on the
// line just before it can pass it; then the run may reach every line.
void SVRule::PrepareRun() {
    // Assumes the full length until a stop that cannot be passed is found.
    m_runLength = kLength;
    for (int line = 0; line < kLength; ++line) {
        const int opcode = m_instructions[static_cast<size_t>(line)].opcode;
        if (Jumps(opcode))
            break;
        if (opcode == kStop) {
            if (line == 0 || !SkipsNextLine(m_instructions[static_cast<size_t>(line - 1)].opcode))
                m_runLength = line;
            break;
        }
    }
    m_draws = false;
    m_setsReinforcement = false;
    // Lines beyond the run length are left out, so a random operand after the final stop does not
    // force the slower path.
    for (int line = 0; line < m_runLength; ++line) {
        const SVStep& step = m_steps[static_cast<size_t>(line)];
        if (step.source == kRandom || step.step == kSignalNoise)
            m_draws = true;
        // Relies on the six reinforcement opcodes being numbered in one row, 57 to 62.
        if (step.step >= kReward1Threshold && step.step <= kReward2Chemical)
            m_setsReinforcement = true;
    }
}

bool SVRule::ExecuteBoundOutOfLine(const SVFrame& frame, TractPlasticity* tract) const {
    // Execute's copy of the lines has no code for drawing, so this test must come first.
    if (m_draws)
        return RunDrawing(frame, tract);
    auto array = [&frame](SVFrame::Block block) { return const_cast<float*>(frame.blocks[block]); };
    return Execute(array(SVFrame::kInput), array(SVFrame::kDendrite), array(SVFrame::kNeuron), array(SVFrame::kSpare),
                   static_cast<int>(frame.a), static_cast<int>(frame.b), tract);
}

bool SVRule::RunDrawing(const SVFrame& frame, TractPlasticity* tract) const {
    return RunLineByLine<true>(frame, tract);
}

bool SVRule::ExecuteLineByLine(float* input, float* dendrite, float* neuron, float* spare, int a, int b,
                               TractPlasticity* tract) const {
    SVFrame frame;
    frame.Set(input, dendrite, neuron, spare, a, b);
    // Set fills only the arrays and indices; Bind adds the constants and chemicals a run also
    // loads from.
    Bind(frame);
    if (m_draws)
        return RunDrawing(frame, tract);
    return RunLineByLine<false>(frame, tract);
}

void SVRule::SetInstruction(int line, int opcode, int operandType, int operand) {
    SVInstruction& instruction = m_instructions[line];
    instruction.opcode = opcode;
    instruction.operandType = operandType;
    instruction.operand = operand;
    const float value = static_cast<float>(operand) / kOperandScale;
    // Operand 62 gives 0.25; operands 248 to 255 all give 1.
    instruction.value = value > 1.0f ? 1.0f : value;
    Prepare(line);
    PrepareRun();
}

bool SVRule::SetFloat(int line, float value) {
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused too.
    if (line < 0 || line >= kLength || !(value >= -1.0f && value <= 1.0f))
        return false;
    m_instructions[line].value = value;
    // The opcode and operand type stay as they were, so the run length and flags still hold and
    // PrepareRun is not needed.
    Prepare(line);
    return true;
}

bool SVRule::Write(OmbrelianArchive& archive) const {
    for (const SVInstruction& instruction : m_instructions) {
        archive.WriteInt32(static_cast<int32_t>(instruction.opcode));
        archive.WriteInt32(static_cast<int32_t>(instruction.operandType));
        archive.WriteInt32(static_cast<int32_t>(instruction.operand));
        // The value is stored beside the operand because SetFloat can make it differ from operand
        // / 248.
        archive.WriteInt32(instruction.value);
    }
    return true;
}

bool SVRule::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    for (int line = 0; line < kLength; ++line) {
        SVInstruction& instruction = m_instructions[static_cast<size_t>(line)];
        int32_t opcode = 0, operandType = 0, operand = 0;
        archive.ReadInt32(opcode);
        archive.ReadInt32(operandType);
        archive.ReadInt32(operand);
        archive.ReadInt32(instruction.value);
        // The operand's limit depends on its type: 8 is refused for types 1 to 4 but accepted for
        // the others.
        if (opcode < 0 || opcode > kMaxOpcode || operandType < 0 || operandType > kMaxOperandType || operand < 0 ||
            operand > MaxOperand(operandType)) {
            // Lines before the refused one have already been replaced, so the length and flags are
            // worked out again for the mixed rule.
            PrepareRun();
            return false;
        }
        instruction.opcode = opcode;
        instruction.operandType = operandType;
        instruction.operand = operand;
        Prepare(line);
    }
    PrepareRun();
    return true;
}

// Writes the instructions alone, in line order; records, entries and constants are derived from
// them and left out.
void SVRule::Dump(std::ostream& out) const {
    for (const SVInstruction& instruction : m_instructions) {
        dump::Int32(out, instruction.opcode);
        dump::Int32(out, instruction.operandType);
        dump::Int32(out, instruction.operand);
        dump::Float32(out, instruction.value);
    }
}
