#pragma once
// One neuron of a lobe: its id and its 8 state variables.
#include <array>

struct Neuron {
    static constexpr int kStateCount = 8;
    int id = 0;
    std::array<float, kStateCount> states{};
};
