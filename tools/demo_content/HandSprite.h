#pragma once
// The demo game's pointer sprite, "hand.s16": two 20 x 24 images in the
// 565 format, an open hand pointing up-left (pose 0) and a hand held by a
// creature (pose 1), both with the fingertip at (5, 2), where the demo's
// catalogue puts the pointer's hotspot.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo_content/SpriteBytes.h"

namespace demo_content {

constexpr int kHandWidth = 20;
constexpr int kHandHeight = 24;
constexpr int kTipX = 5;
constexpr int kTipY = 2;

constexpr std::uint16_t kClear = 0x0000;
constexpr std::uint16_t kOutline = 0x2104;
constexpr std::uint16_t kSkin = 0xFE8C;
constexpr std::uint16_t kCuff = 0x4A7F;

// Inside the pointing hand: a finger rising from the palm to the tip.
inline bool InPointingHand(int x, int y) {
    const bool finger = y >= kTipY && y < 12 && x >= kTipX - 1 && x <= kTipX + 1 + (y - kTipY) / 5;
    const bool palm = y >= 9 && y < 20 && x >= kTipX - 3 && x <= kTipX + 10 - (y >= 17 ? y - 17 : 0);
    return finger || palm;
}

// Inside the held hand: the finger bent over a closed palm.
inline bool InHeldHand(int x, int y) {
    const bool finger = y >= kTipY && y < 8 && x >= kTipX - 1 && x <= kTipX + 2;
    const int dx = x - (kTipX + 4), dy = y - 13;
    const bool fist = dx * dx * 4 + dy * dy * 3 <= 150;
    return finger || fist;
}

template <class Inside>
Pixels DrawHand(Inside inside) {
    Pixels pixels(static_cast<std::size_t>(kHandWidth) * kHandHeight, kClear);
    for (int y = 0; y < kHandHeight; ++y) {
        for (int x = 0; x < kHandWidth; ++x) {
            std::uint16_t colour = kClear;
            if (y >= 20 && y < 23 && x >= kTipX - 2 && x <= kTipX + 8)
                colour = kCuff;
            else if (inside(x, y))
                colour =
                    (inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)) ? kSkin : kOutline;
            pixels[static_cast<std::size_t>(y) * kHandWidth + x] = colour;
        }
    }
    return pixels;
}

// The file's bytes: header, one entry per image, then the pixels.
inline std::string MakeHandSprite() {
    return MakeS16({Image{kHandWidth, kHandHeight, DrawHand(InPointingHand)},
                    Image{kHandWidth, kHandHeight, DrawHand(InHeldHand)}});
}

}  // namespace demo_content
