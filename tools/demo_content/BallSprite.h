#pragma once
// The demo's ball, "ball.s16": three colours of ball (red, blue, yellow),
// each in four poses, images colour * 4 + pose. A pale band crosses each ball
// at 45 degrees more per pose, so that stepping the poses rolls it.
#include <cmath>
#include <string>
#include <vector>

#include "tools/demo_content/SpriteBytes.h"

namespace demo_content {

constexpr int kBallSize = 24;
constexpr int kBallColours = 3;
constexpr int kBallPoses = 4;

inline Image DrawBall(int red, int green, int blue, int pose) {
    constexpr double kCentre = (kBallSize - 1) / 2.0;
    constexpr double kRadius = kBallSize / 2.0 - 0.5;
    constexpr double kPi = 3.14159265358979;
    const double angle = pose * kPi / kBallPoses;
    const double across = std::cos(angle), down = std::sin(angle);
    return Draw(kBallSize, kBallSize, [&](int x, int y) -> std::uint16_t {
        const double dx = x - kCentre, dy = y - kCentre;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance > kRadius)
            return 0;
        if (distance > kRadius - 1.5)
            return Rgb(red / 3, green / 3, blue / 3);
        // Lit from the top left.
        const double light = 1.0 - 0.45 * std::hypot(dx + 4, dy + 4) / kBallSize;
        const bool band = std::abs(dx * down - dy * across) < 2.5;
        const double mix = band ? 0.55 : 0.0;
        const auto channel = [&](int c) { return static_cast<int>((c + (255 - c) * mix) * light); };
        return Rgb(channel(red), channel(green), channel(blue));
    });
}

inline std::string MakeBallSprite() {
    struct Colour {
        int r, g, b;
    };
    constexpr Colour kColours[kBallColours] = {{225, 50, 45}, {55, 100, 230}, {245, 200, 35}};
    std::vector<Image> images;
    for (const Colour& colour : kColours)
        for (int pose = 0; pose < kBallPoses; ++pose)
            images.push_back(DrawBall(colour.r, colour.g, colour.b, pose));
    return MakeS16(images);
}

}  // namespace demo_content
