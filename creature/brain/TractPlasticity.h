#pragma once
// What a tract's rules may set for its learning: the rate at which weights 0
// and 1 exchange, and two reinforcement records that move weight 0 by the
// level of a chemical after each dendrite's update.
#include <array>
#include <cstdint>

struct ReinforcementRecord {
    bool active = false;
    float threshold = 0.0f;
    float rate = 0.0f;
    std::uint8_t chemical = 0;
};

struct TractPlasticity {
    float weightExchangeRate = 0.0f;
    std::array<ReinforcementRecord, 2> reinforcement{};
};
