// Tint tables filled eight entries at a time match the one-by-one fill for
// every entry, across the settings whose arithmetic is at its edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "display/TintTableFill.h"

namespace {

// The weights a tint manager works out from its five settings.
TintWeights WeightsOf(int red, int green, int blue, int rotation, int swap, bool is565) {
    TintWeights w;
    w.red = red - 128;
    w.green = green - 128;
    w.blue = blue - 128;
    const std::uint16_t rot = static_cast<std::uint16_t>(std::abs(rotation - 128));
    const std::uint16_t sw = static_cast<std::uint16_t>(std::abs(swap - 128));
    w.rotation = rot;
    w.rotationRest = static_cast<std::uint16_t>(127 - rot);
    w.swap = sw;
    w.swapRest = static_cast<std::uint16_t>(127 - sw);
    w.rotateBack = rotation < 128;
    w.is565 = is565;
    return w;
}

// A table no fill writes in full, so entries left alone show.
std::vector<std::uint16_t> Marked() {
    std::vector<std::uint16_t> table(65536);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint16_t>(i * 40503u + 7);
    return table;
}

}  // namespace

TEST(TintTableFill, EveryMethodGivesTheOneByOneTable) {
    struct Setting {
        int red, green, blue, rotation, swap;
    };
    std::vector<Setting> settings = {
        {200, 100, 50, 140, 90},   {255, 128, 128, 128, 128}, {0, 0, 0, 128, 128},
        {255, 255, 255, 255, 255}, {0, 0, 0, 0, 0},  // rest weights of 65,535: products wrap in 32 bits
        {128, 128, 128, 0, 255},   {128, 128, 128, 255, 0},   {128, 128, 128, 127, 129},
        {128, 128, 128, 1, 1},     {10, 250, 128, 129, 127},  {255, 0, 255, 64, 200},
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20; ++i)
        settings.push_back({byte(random), byte(random), byte(random), byte(random), byte(random)});

    for (const TintFillMethod method : {TintFillMethod::kOneByOne, TintFillMethod::kVector8}) {
        if (!CanFillTintTableWith(method))
            continue;
        for (const Setting& s : settings)
            for (const bool is565 : {true, false}) {
                const TintWeights weights = WeightsOf(s.red, s.green, s.blue, s.rotation, s.swap, is565);
                std::vector<std::uint16_t> expected = Marked(), filled = Marked();
                FillTintTableWith(TintFillMethod::kOneByOne, expected.data(), weights);
                FillTintTableWith(method, filled.data(), weights);
                std::size_t differing = 0, first = 0;
                for (std::size_t e = 0; e < filled.size(); ++e)
                    if (filled[e] != expected[e] && differing++ == 0)
                        first = e;
                EXPECT_EQ(differing, 0u) << "method " << static_cast<int>(method) << (is565 ? " 565" : " 555")
                                         << " settings " << s.red << "," << s.green << "," << s.blue << ","
                                         << s.rotation << "," << s.swap << ": entry " << first;
                // Entry 0, and in 555 everything past 32,767, stay as they were.
                EXPECT_EQ(filled[0], Marked()[0]);
                if (!is565) {
                    EXPECT_EQ(filled[40000], Marked()[40000]);
                }
            }
    }
}
