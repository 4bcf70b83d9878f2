#pragma once
// What one pass of a tract in lanes is made of, worked out by TractLanes
// before the pass and read by the lanes' kernel (TractLanesKernel.h): the
// groups of eight dendrites, each rule as a list of lines over slots, which
// elements of the three arrays each group moves in and out, and the values
// that are the same for every dendrite of the pass.
//
// A group's values live in slots of eight lanes: the eight elements of the
// source neuron's states, of the weights and of the destination neuron's
// states, the spare neuron's states and the lines' constant operands (the
// same in every lane), the accumulator, and a sink that stores to no array
// write and nothing reads.
#include <cstddef>
#include <cstdint>

#include "creature/brain/Dendrite.h"
#include "creature/brain/Neuron.h"
#include "creature/brain/SVRule.h"

namespace tract_lanes {

constexpr int kWidth = 8;

enum Slot : std::uint8_t {
    kInputSlots = 0,
    kDendriteSlots = 8,
    kNeuronSlots = 16,
    kSpareSlots = 24,
    kSinkSlot = 32,
    kAccumulatorSlot = 33,
    kFirstConstantSlot = 34,
};
// Each line of the two rules may read a constant of its own.
constexpr int kSlotCount = kFirstConstantSlot + 2 * SVRule::kLength;

struct Line {
    std::uint8_t opcode = 0;
    std::uint8_t operand = kSinkSlot;  // the slot v is read from
    std::uint8_t target = kSinkSlot;   // the slot a store writes
};

struct Program {
    Line lines[SVRule::kLength];
    int length = 0;
    // Whether a line may skip the next or stop the run, so that lanes part
    // ways: without, every line acts on every lane.
    bool branches = false;
};

// The elements of one array a group moves: `count` (0, 4 or 8) from
// `first`, and whether they go back to the rows after the rules ran.
struct Window {
    std::uint8_t first = 0;
    std::uint8_t count = 0;
    bool written = false;
};

enum Array { kInputArray, kDendriteArray, kNeuronArray, kArrayCount };

// Eight dendrites, one a lane, as three indices each: of its source neuron
// in the source lobe, of the dendrite in the tract and of its destination
// neuron in the destination lobe (lobes and tracts hold at most 65025). A
// group with fewer dendrites repeats its first in the other lanes: they work
// out the same values and store the same bits over it.
struct Group {
    std::uint16_t indices[kArrayCount][kWidth];
};

struct Pass {
    const Group* groups = nullptr;
    std::size_t groupCount = 0;
    // What the indices of the groups count from.
    Neuron* sources = nullptr;
    Dendrite* dendrites = nullptr;
    Neuron* destinations = nullptr;
    Program programs[2];
    int programCount = 0;
    Window windows[kArrayCount];
    // The values of the spare and constant slots.
    float broadcasts[kSlotCount] = {};
    // What reinforcement adds to weight 0 of a dendrite whose destination's
    // state 2 is not 0, record by record.
    float reinforcement[2] = {};
    int reinforcementSteps = 0;
};

// The two copies of the kernel: for processors with AVX2, and for any.
void RunAvx2(const Pass& pass);
void RunPlain(const Pass& pass);

}  // namespace tract_lanes
