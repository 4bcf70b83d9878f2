#pragma once
// How much brain a genome asks for, counted from its genes before anything
// is built. A few kilobytes of genes may ask for 255 lobes of 65,025 neurons
// and 255 tracts of 65,025 dendrites, gigabytes per creature; the budget
// lies far above any brain that thinks, and a brain beyond it is refused.
#include <cstdint>

namespace brain_budget {

// Neurons: the lobes' own and those the tracts' ranges list. Four lobes of
// the largest size, with tracts spanning the whole of them.
constexpr std::int64_t kMaxNeurons = 1 << 18;
// Dendrites of all tracts: eight tracts of the largest size.
constexpr std::int64_t kMaxDendrites = 1 << 19;

struct Size {
    std::int64_t neurons = 0;
    std::int64_t dendrites = 0;

    bool WithinBudget() const { return neurons <= kMaxNeurons && dendrites <= kMaxDendrites; }
};

}  // namespace brain_budget
