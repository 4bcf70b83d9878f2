#pragma once
// The demo's ball machine, "button.s16": image 0 is the wooden board the
// machine hangs on (its part 0), images 1 to 3 its button (up, under the
// pointer, pressed), a round key showing a plus sign over a small ball.
#include <cmath>
#include <string>
#include <vector>

#include "tools/demo_content/SpriteBytes.h"

namespace demo_content {

constexpr int kBoardWidth = 72;
constexpr int kBoardHeight = 56;
constexpr int kKeySize = 40;
// The key's place on the board.
constexpr int kKeyX = 16;
constexpr int kKeyY = 8;

inline Image DrawBoard() {
    return Draw(kBoardWidth, kBoardHeight, [](int x, int y) -> std::uint16_t {
        const bool edge = x < 3 || y < 3 || x >= kBoardWidth - 3 || y >= kBoardHeight - 3;
        if (edge)
            return Rgb(85, 50, 25);
        const int grain = (y * 7 + (x / 9) * 13) % 11 < 2 ? 20 : 0;
        return Rgb(170 - grain, 115 - grain, 60 - grain / 2);
    });
}

// level: 0 up, 1 lit by the pointer, 2 pressed.
inline Image DrawKey(int level) {
    const int lift = level == 2 ? -40 : level * 30;
    return Draw(kKeySize, kKeySize, [&](int x, int y) -> std::uint16_t {
        constexpr double kCentre = (kKeySize - 1) / 2.0;
        const double dx = x - kCentre, dy = y - kCentre;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance > kKeySize / 2.0 - 0.5)
            return 0;
        if (distance > kKeySize / 2.0 - 3)
            return Rgb(30, 70, 30);
        const bool plus = (std::abs(dx) < 2.5 && dy > -14 && dy < -2) || (std::abs(dy + 8) < 2.5 && dx > -6 && dx < 6);
        if (plus)
            return Rgb(250, 250, 250);
        if (std::hypot(dx, dy - 7) < 6)
            return Rgb(225, 50, 45);
        const int shade = static_cast<int>(-dy * 2);
        return Rgb(60 + lift + shade, 165 + lift + shade, 70 + lift + shade);
    });
}

inline std::string MakeButtonSprite() { return MakeS16({DrawBoard(), DrawKey(0), DrawKey(1), DrawKey(2)}); }

}  // namespace demo_content
