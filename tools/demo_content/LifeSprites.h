#pragma once
// The sprites of the demo's creature life: "egg.s16" (a speckled egg, then
// the egg rocking either way, then cracked open), "fruit.s16" (a berry
// cluster of three colours, each whole and bitten) and "vendor.s16" (the
// board of the fruit vendor and its key up, lit and pressed).
#include <cmath>
#include <string>
#include <vector>

#include "tools/demo_content/ButtonSprite.h"
#include "tools/demo_content/SpriteBytes.h"

namespace demo_content {

constexpr int kEggWidth = 22;
constexpr int kEggHeight = 28;
// Egg images: whole, rocking left, rocking right, cracked.
constexpr int kEggImages = 4;
constexpr int kFruitSize = 20;
constexpr int kFruitKinds = 3;

// lean: -1, 0 or 1; cracked shows a zigzag and a dark gap at the top.
inline Image DrawEgg(int lean, bool cracked) {
    return Draw(kEggWidth, kEggHeight, [&](int x, int y) -> std::uint16_t {
        const double cy = kEggHeight / 2.0 + 1, cx = (kEggWidth - 1) / 2.0 + lean * (cy - y) * 0.12;
        const double ry = kEggHeight / 2.0 - 0.5, rx = (kEggWidth / 2.0 - 0.5) * (y < cy ? 0.85 : 1.0);
        const double nx = (x - cx) / rx, ny = (y - cy) / ry, d = std::sqrt(nx * nx + ny * ny);
        if (d > 1.0)
            return 0;
        if (d > 0.9)
            return Rgb(120, 105, 80);
        if (cracked && y < 10 && std::abs((x % 6) - 3) + 4 > y)
            return Rgb(40, 30, 20);
        const bool speckle = ((x * 7 + y * 13) % 17) == 0;
        if (speckle)
            return Rgb(150, 120, 90);
        const int light = static_cast<int>(30 * (1.0 - d));
        return Rgb(220 + light, 210 + light, 180 + light);
    });
}

inline std::string MakeEggSprite() {
    return MakeS16({DrawEgg(0, false), DrawEgg(-1, false), DrawEgg(1, false), DrawEgg(0, true)});
}

// Three berries on a stalk; a bitten cluster lacks the top one.
inline Image DrawFruit(int red, int green, int blue, bool bitten) {
    return Draw(kFruitSize, kFruitSize, [&](int x, int y) -> std::uint16_t {
        if (x >= 9 && x <= 10 && y < 5)
            return Rgb(70, 120, 40);
        struct Berry {
            double x, y;
        };
        const Berry berries[3] = {{10, 8}, {6, 14}, {14, 14}};
        for (int i = bitten ? 1 : 0; i < 3; ++i) {
            const double d = std::hypot(x - berries[i].x, y - berries[i].y);
            if (d > 5.2)
                continue;
            if (d > 4.2)
                return Rgb(red / 3, green / 3, blue / 3);
            const int shine = std::hypot(x - berries[i].x + 1.5, y - berries[i].y + 1.5) < 1.5 ? 90 : 0;
            return Rgb(red + shine, green + shine, blue + shine);
        }
        return 0;
    });
}

inline std::string MakeFruitSprite() {
    struct Colour {
        int r, g, b;
    };
    constexpr Colour kKinds[kFruitKinds] = {{150, 40, 170}, {220, 60, 60}, {240, 150, 30}};
    std::vector<Image> images;
    for (const Colour& c : kKinds) {
        images.push_back(DrawFruit(c.r, c.g, c.b, false));
        images.push_back(DrawFruit(c.r, c.g, c.b, true));
    }
    return MakeS16(images);
}

// The vendor's key: a plus over a berry, on a purple key.
inline Image DrawVendorKey(int level) {
    const int lift = level == 2 ? -40 : level * 30;
    return Draw(kKeySize, kKeySize, [&](int x, int y) -> std::uint16_t {
        constexpr double kCentre = (kKeySize - 1) / 2.0;
        const double dx = x - kCentre, dy = y - kCentre;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance > kKeySize / 2.0 - 0.5)
            return 0;
        if (distance > kKeySize / 2.0 - 3)
            return Rgb(60, 25, 70);
        const bool plus = (std::abs(dx) < 2.5 && dy > -14 && dy < -2) || (std::abs(dy + 8) < 2.5 && dx > -6 && dx < 6);
        if (plus)
            return Rgb(250, 250, 250);
        if (std::hypot(dx, dy - 7) < 6)
            return Rgb(150, 40, 170);
        const int shade = static_cast<int>(-dy * 2);
        return Rgb(150 + lift + shade, 95 + lift + shade, 165 + lift + shade);
    });
}

inline std::string MakeVendorSprite() {
    return MakeS16({DrawBoard(), DrawVendorKey(0), DrawVendorKey(1), DrawVendorKey(2)});
}

}  // namespace demo_content
