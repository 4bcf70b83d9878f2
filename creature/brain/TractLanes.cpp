/*
 * Runs a tract's rules over its dendrites in groups of eight, or declines so that the caller can
 * interpret them one by one. Run first compiles the rules into lines that name slots, noting which
 * elements of the neurons and weights they touch; a line the lanes cannot follow ends it before
 * any state has changed. The touched elements give the windows that are loaded and stored for each
 * group. The groups come from Build and are kept until Invalidate, while the compiled rules,
 * chemical levels and spare states are taken afresh on each run. The finished pass then goes to
 * RunAvx2 or RunPlain.
 */
#include "creature/brain/TractLanes.h"

#include <algorithm>
#include <bit>

#include "creature/brain/Lobe.h"
#include "creature/brain/SVFrame.h"
#include "creature/brain/SVRule.h"
#include "creature/brain/TractLanesPass.h"
#include "creature/brain/TractPlasticity.h"

namespace {

using namespace tract_lanes;

// One mode serves every TractLanes object, so SetMode switches all tracts at once.
TractLanes::Mode theMode = TractLanes::Mode::kBest;

// Groups are worth running while at least half their lanes hold a dendrite.
constexpr std::size_t kDendritesPerGroupAtLeast = kWidth / 2;

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The opcodes the lanes follow: all but those that draw random numbers,
// jump, act on the tract's learning or write the spare neuron.
bool Follows(int opcode) {
    using namespace svrule;
    // The kernel's switch ends in __builtin_unreachable, so an opcode without a case there must be
    // refused here. The default's range check also refuses numbers outside the known opcodes.
    switch (opcode) {
    case kSignalNoise:
    case kWinnerTakesAll:
    case kShortTermRelax:
    case kLongTermRelax:
    case kIfZeroGoto:
    case kIfNonZeroGoto:
    case kGoto:
    case kIfNegativeGoto:
    case kIfPositiveGoto:
    case kReward1Threshold:
    case kReward1Rate:
    case kReward1Chemical:
    case kReward2Threshold:
    case kReward2Rate:
    case kReward2Chemical:
    case kPreserveSpare:
    case kRestoreSpare: return false;
    default: return opcode >= kStop && opcode <= kIfPositiveGoto;
    }
}

// Lines after which lanes may part ways: skips and stops.
bool Branches(int opcode) {
    using namespace svrule;
    // This picks the kernel's RunProgram variant. An opcode that skips or stops but was left out
    // here would run in the variant that ignores both, and its lanes would carry on.
    return opcode == kStop || (opcode >= kIfEqual && opcode <= kIfNonPositive) || opcode == kStopIfZero ||
           opcode == kStopIfNonZero || (opcode >= kStopIfLess && opcode <= kStopIfGreaterEqual);
}

// The elements of each array a pass reads or writes, as bit masks.
struct Touched {
    unsigned elements[kArrayCount] = {};
    bool written[kArrayCount] = {};

    void Read(Array array, int element) { elements[array] |= 1u << element; }
    // A write counts as a read too: whole windows are stored back, so elements and lanes that a
    // line leaves alone must have been loaded first.
    void Write(Array array, int element) {
        Read(array, element);
        written[array] = true;
    }
};

constexpr std::uint8_t kFirstSlot[kArrayCount] = {kInputSlots, kDendriteSlots, kNeuronSlots};

// The rule as lines over slots; false when the lanes cannot follow it.
bool Compile(const SVRule& rule, Program& program, Pass& pass, int& constants, Touched& touched) {
    SVFrame frame;
    rule.Bind(frame);
    program.length = rule.GetRunLength();
    // On a refusal the program and pass are left half filled, which is harmless only because Run
    // then drops them.
    for (int i = 0; i < program.length; ++i) {
        const SVStep& step = rule.GetStep(i);
        Line& line = program.lines[i];
        if (!Follows(step.step))
            return false;
        line.opcode = step.step;
        program.branches = program.branches || Branches(step.step);
        if (step.source == svrule::kAccumulator) {
            // The kernel copies the accumulator into this slot before each line, so it can be read
            // like any other operand.
            line.operand = kAccumulatorSlot;
        } else if (step.source == svrule::kNoOperand) {
            line.operand = kSinkSlot;  // a line never set, which stops
        } else if (step.source != svrule::kBlockElement) {
            return false;  // chemicals by a neuron's id, random numbers
        } else {
            switch (step.block) {
            case SVFrame::kInput:
                line.operand = static_cast<std::uint8_t>(kInputSlots + step.at);
                touched.Read(kInputArray, step.at);
                break;
            case SVFrame::kDendrite:
                line.operand = static_cast<std::uint8_t>(kDendriteSlots + step.at);
                touched.Read(kDendriteArray, step.at);
                break;
            case SVFrame::kNeuron:
                line.operand = static_cast<std::uint8_t>(kNeuronSlots + step.at);
                touched.Read(kNeuronArray, step.at);
                break;
            // Spare states are not marked as touched, since they are the same for all dendrites
            // and are broadcast once instead of loaded by group.
            case SVFrame::kSpare: line.operand = static_cast<std::uint8_t>(kSpareSlots + step.at); break;
            case SVFrame::kConstants:
            case SVFrame::kChemicals: {
                // The counter runs on across both rules: if the first takes three slots, the
                // second starts at kFirstConstantSlot + 3 and leaves the first rule's values
                // alone.
                const int slot = kFirstConstantSlot + constants++;
                pass.broadcasts[slot] = frame.blocks[step.block][step.at];
                line.operand = static_cast<std::uint8_t>(slot);
                break;
            }
            default: line.operand = kSinkSlot; break;
            }
        }
        // The kernel takes a reference to the target slot on every line, so lines that store
        // nothing still need a valid one.
        line.target = kSinkSlot;
        if (svrule::Stores(step.step)) {
            switch (step.array) {
            case SVFrame::kSink: break;
            case SVFrame::kDendrite:
                line.target = static_cast<std::uint8_t>(kDendriteSlots + step.element);
                touched.Write(kDendriteArray, step.element);
                break;
            case SVFrame::kNeuron:
                line.target = static_cast<std::uint8_t>(kNeuronSlots + step.element);
                touched.Write(kNeuronArray, step.element);
                break;
            default: return false;  // the source neuron or the spare
            }
        }
        // These opcodes change neuron states whatever their target is. Unless marked here, the
        // states might not be loaded, or their new values never stored.
        switch (step.step) {
        case svrule::kNominalThreshold:
        case svrule::kRestState:
        case svrule::kInputGainHiLo:
        case svrule::kDivideAddToNeuron1:
        case svrule::kMultiplyAddToNeuron1: touched.Write(kNeuronArray, 1); break;
        case svrule::kPersistence:
            touched.Write(kNeuronArray, 0);
            touched.Write(kNeuronArray, 1);
            break;
        case svrule::kPreserveNeuron:
        case svrule::kRestoreNeuron:
            // Each lane picks its state from its operand while running, so any of the eight may be
            // needed.
            for (int element = 0; element < kWidth; ++element)
                touched.Write(kNeuronArray, element);
            break;
        default: break;
        }
    }
    return true;
}

// The smallest window that holds the elements: four from the lowest (or
// the last four), or all eight.
Window WindowOf(unsigned elements, bool written) {
    Window window;
    if (elements == 0)
        return window;
    const int lowest = std::countr_zero(elements);
    const int highest = 31 - std::countl_zero(elements);
    // Elements 1 and 3 give a window of four from 1; element 6 alone gives 4 to 7, as a start at 6
    // would run past the end; elements 0 and 5 need all eight.
    window.count = highest - lowest < 4 ? 4 : 8;
    window.first = static_cast<std::uint8_t>(window.count == 8 ? 0 : std::min(lowest, kWidth - 4));
    window.written = written;
    return window;
}

}  // namespace

void TractLanes::SetMode(Mode mode) { theMode = mode; }

bool TractLanes::Run(std::vector<Dendrite>& dendrites, Lobe& source, Lobe& destination, const Rules& rules) {
    if (theMode == Mode::kNone || dendrites.empty() || !rules.update || !rules.spare)
        return false;
    Pass pass;
    int constants = 0;
    Touched touched;
    // Each run starts its accumulator from element 0 of the input.
    touched.Read(kInputArray, 0);
    for (const SVRule* rule : {rules.init, rules.update})
        if (rule && !Compile(*rule, pass.programs[pass.programCount++], pass, constants, touched))
            return false;
    // The plasticity is read on every run, so the caller must set it even when no record is
    // active.
    const TractPlasticity& plasticity = *rules.plasticity;
    const auto& records = plasticity.reinforcement;
    if ((records[0].active || records[1].active) && rules.chemicals) {
        touched.Read(kNeuronArray, 2);
        touched.Write(kDendriteArray, 0);
        // Levels hold for the whole pass, so each step is worked out once: level 0.5, threshold
        // 0.25 and rate 0.5 give 0.125. The records' order is kept because the weight is clamped
        // after each step.
        for (const ReinforcementRecord& record : records) {
            const float level = rules.chemicals[record.chemical];
            if (record.active && level > record.threshold)
                pass.reinforcement[pass.reinforcementSteps++] = (level - record.threshold) * record.rate;
        }
    }
    if (!m_built)
        Build(dendrites, source, destination);
    // A failed Build is remembered too, so a tract with too few filled lanes is not grouped again
    // on each update.
    if (!m_filled)
        return false;
    // The windows can be set only now, when both rules and the reinforcement have marked what they
    // touch.
    for (int array = 0; array < kArrayCount; ++array)
        pass.windows[array] = WindowOf(touched.elements[array], touched.written[array]);
    for (int element = 0; element < kWidth; ++element)
        pass.broadcasts[kSpareSlots + element] = rules.spare[element];
    pass.groups = m_groups.data();
    pass.groupCount = m_groups.size();
    pass.sources = &source.GetNeuron(0);
    pass.dendrites = dendrites.data();
    pass.destinations = &destination.GetNeuron(0);
    if (theMode == Mode::kBest && HasAvx2())
        RunAvx2(pass);
    else
        RunPlain(pass);
    return true;
}

// Each dendrite takes the first group after its destination's last one that
// has room. A group's successor with room is kept as a chain that each look
// shortens, so that the whole costs little more than one walk.
void TractLanes::Build(const std::vector<Dendrite>& dendrites, const Lobe& source, const Lobe& destination) {
    m_built = true;
    m_filled = false;
    m_groups.clear();
    const Neuron* const firstSource = &source.GetNeuron(0);
    const Neuron* const firstDestination = &destination.GetNeuron(0);
    // With 100 dendrites at most 26 groups are allowed; needing one more means that too many lanes
    // would stand empty.
    const std::size_t mostGroups = dendrites.size() / kDendritesPerGroupAtLeast + 1;
    // One past each destination's last group; 0 for none.
    std::vector<std::uint32_t> lastGroup(static_cast<std::size_t>(destination.GetNeuronCount()), 0);
    // An entry equal to its own index marks a group with room; otherwise it leads on to a later
    // group, or to the group count when none has room.
    std::vector<std::uint32_t> nextWithRoom;
    std::vector<std::uint8_t> filled;
    for (std::size_t index = 0; index < dendrites.size(); ++index) {
        const Dendrite& dendrite = dendrites[index];
        const std::size_t target = static_cast<std::size_t>(dendrite.destination - firstDestination);
        const std::uint32_t groups = static_cast<std::uint32_t>(m_groups.size());
        std::uint32_t found = lastGroup[target];
        while (found < groups && nextWithRoom[found] != found)
            found = nextWithRoom[found];
        // The second walk points every full group it passes straight at the one found, which
        // shortens later searches.
        for (std::uint32_t group = lastGroup[target]; group < groups && nextWithRoom[group] != group;) {
            const std::uint32_t up = nextWithRoom[group];
            nextWithRoom[group] = found;
            group = up;
        }
        if (found == groups) {
            if (groups == mostGroups) {
                m_groups.clear();
                m_groups.shrink_to_fit();
                return;
            }
            nextWithRoom.push_back(found);
            filled.push_back(0);
            m_groups.emplace_back();
        }
        Group& group = m_groups[found];
        // Sixteen bits are enough for the dendrite's index, as Tract::kMaxDendrites is 65025.
        const std::uint16_t indices[kArrayCount] = {static_cast<std::uint16_t>(dendrite.source - firstSource),
                                                    static_cast<std::uint16_t>(index),
                                                    static_cast<std::uint16_t>(target)};
        // The first dendrite fills every lane until others take theirs.
        const int lane = filled[found];
        // Lanes still unclaimed repeat the group's first dendrite, compute the same values and
        // store them to the same place, so they change nothing.
        for (int array = 0; array < kArrayCount; ++array)
            std::fill(group.indices[array] + lane, group.indices[array] + (lane == 0 ? kWidth : lane + 1),
                      indices[array]);
        if (++filled[found] == kWidth)
            nextWithRoom[found] = found + 1;
        // The destination's next dendrite starts its search one group later. Dendrites to A, A and
        // B thus go to groups 0, 1 and 0.
        lastGroup[target] = found + 1;
    }
    m_filled = true;
}
