#pragma once
// One connection of a tract, from a source neuron to a destination neuron,
// with its 8 weights.
#include <array>

struct Neuron;

struct Dendrite {
    static constexpr int kWeightCount = 8;
    int id = 0;
    Neuron* source = nullptr;
    Neuron* destination = nullptr;
    std::array<float, kWeightCount> weights{};
};
