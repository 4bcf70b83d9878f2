/*
 * Paints the background as a grid of tiles, asking SceneColour for each pixel in scene
 * coordinates. The colour depends on the position alone, so neighbouring tiles join without seams
 * and every run gives the same picture. SceneColour tests the layers from front to back and
 * returns at the first hit, so the order of its tests decides what hides what.
 */
#pragma once
// The demo's background, "demo.blk": an outdoor scene of sky, sun, clouds,
// two rows of hills, grass on the rooms' floor line with soil below, and
// the stone column between the middle and right rooms.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo_content/SceneLayout.h"
#include "tools/demo_content/SpriteBytes.h"

namespace demo_content {

namespace scene {

constexpr int kHorizon = 470;
constexpr int kSunX = 730, kSunY = 120, kSunRadius = 38;
constexpr int kGrassDepth = 10;

// A fixed pseudo-random value 0-255 for a pixel, for grain.
inline int Noise(int x, int y) {
    // Unsigned arithmetic wraps on overflow, which keeps these large products well defined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

// Truncates rather than rounds: Mix(130, 225, 0.5) gives 177, not 178.
inline int Mix(int a, int b, double t) { return static_cast<int>(a + (b - a) * t); }

inline bool InEllipse(int x, int y, int cx, int cy, int rx, int ry) {
    const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

inline bool InCloud(int x, int y) {
    struct Puff {
        int x, y, rx, ry;
    };
    static const Puff kPuffs[] = {{150, 110, 60, 22}, {195, 95, 45, 25},  {110, 100, 35, 18},
                                  {430, 170, 70, 20}, {480, 155, 40, 22}, {620, 70, 50, 16}};
    for (const Puff& p : kPuffs)
        if (InEllipse(x, y, p.x, p.y, p.rx, p.ry))
            return true;
    return false;
}

// y grows downwards. The waves add at most 53 either way, so this ridge stays between 357 and 463.
inline int FarHillAt(int x) {
    return static_cast<int>(kHorizon - 60 + 35 * std::sin(x / 95.0) + 18 * std::sin(x / 41.0 + 2));
}
// Stays between 449 and 511, so it can rise above the far ridge and hide it.
inline int NearHillAt(int x) {
    return static_cast<int>(kHorizon + 10 + 22 * std::sin(x / 70.0 + 1) + 9 * std::sin(x / 23.0));
}

// x counts from the column's left edge, y from the top of the scene. In rows 10 to 19 the upright
// joints fall at x = 8, 24 and so on.
inline std::uint16_t ColumnColour(int x, int y) {
    // Bricks 16 pixels wide, 10 high, every other row shifted by half.
    const bool mortar = y % 10 == 0 || (x + (y / 10 % 2) * 8) % 16 == 0;
    if (mortar)
        return Rgb(90, 88, 92);
    const int shade = Noise(x, y) % 24;
    return Rgb(150 + shade, 146 + shade, 156 + shade);
}

inline std::uint16_t SceneColour(int x, int y) {
    // Tested before the floor, so the column's foot covers the top two pixel rows of grass.
    if (y >= kCeiling - 4 && std::abs(x - kColumnWall) < kColumnHalfWidth && y < FloorAt(x) + 2)
        return ColumnColour(x - (kColumnWall - kColumnHalfWidth), y);
    const int floor = FloorAt(x);
    if (y >= floor) {
        if (y < floor + kGrassDepth)
            return Noise(x, y) < 60 ? Rgb(50, 140, 40) : Rgb(80, 180, 60);
        const int dark = Noise(x, y) < 30 ? 35 : 0;
        return Rgb(125 - dark, 85 - dark, 45 - dark / 2);
    }
    if (y >= NearHillAt(x))
        return Noise(x, y) < 20 ? Rgb(40, 105, 45) : Rgb(55, 125, 55);
    if (y >= FarHillAt(x))
        return Rgb(95, 150, 120);
    const int sx = x - kSunX, sy = y - kSunY;
    if (sx * sx + sy * sy <= kSunRadius * kSunRadius)
        return Rgb(255, 220, 90);
    if (InCloud(x, y))
        return Rgb(245, 245, 250);
    // Sky runs from deep blue at the top to pale at the horizon: y = 235 gives t = 0.5 and the
    // colour (135, 177, 235).
    const double t = std::min(1.0, double(y) / kHorizon);
    return Rgb(Mix(70, 200, t), Mix(130, 225, t), Mix(220, 250, t));
}

}  // namespace scene

inline std::string MakeBackground() {
    std::vector<Image> tiles;
    // Tiles are stored column by column: a tile's index is column * kSceneRows + row.
    for (int column = 0; column < kSceneColumns; ++column)
        for (int row = 0; row < kSceneRows; ++row)
            tiles.push_back(Draw(kTileSize, kTileSize, [&](int x, int y) {
                return scene::SceneColour(column * kTileSize + x, row * kTileSize + y);
            }));
    return MakeBlk(kSceneColumns, kSceneRows, tiles);
}

}  // namespace demo_content
