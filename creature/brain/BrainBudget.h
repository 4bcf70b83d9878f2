#pragma once
// How much brain a genome asks for, counted from its genes before anything
// is built, in the bytes the brain would hold. A few kilobytes of genes may
// ask for 255 lobes of 65,025 neurons and 255 tracts of 65,025 dendrites,
// about 1.9 gigabytes per creature; the budget lies far above any brain
// that thinks, and a brain beyond it is refused.
#include <cstdint>

#include "creature/brain/Dendrite.h"
#include "creature/brain/Neuron.h"
#include "creature/brain/TractLanes.h"

namespace brain_budget {

// A lobe's neuron and its input.
constexpr std::int64_t kBytesPerNeuron = sizeof(Neuron) + sizeof(float);
// A dendrite and, at most, its share of the tract's lanes.
constexpr std::int64_t kBytesPerDendrite = sizeof(Dendrite) + TractLanes::kMostBytesPerDendrite;
// A neuron of a tract's source or destination range, which the tract lists.
constexpr std::int64_t kBytesPerRangeNeuron = sizeof(Neuron*);

// 256 MB: room for ten lobes of the largest size and twenty whole tracts,
// while the largest brain the genes can describe is refused.
constexpr std::int64_t kMaxBytes = std::int64_t{256} << 20;

struct Size {
    std::int64_t neurons = 0;       // of the lobes
    std::int64_t dendrites = 0;     // of the tracts
    std::int64_t rangeNeurons = 0;  // listed by the tracts' ranges

    std::int64_t Bytes() const {
        return neurons * kBytesPerNeuron + dendrites * kBytesPerDendrite + rangeNeurons * kBytesPerRangeNeuron;
    }
    bool WithinBudget() const { return Bytes() <= kMaxBytes; }
};

}  // namespace brain_budget
