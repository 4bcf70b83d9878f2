#pragma once
// Where things are in the demo's one metaroom, in map pixels from its top
// left corner at (0, 0). The Bootstrap scripts build the rooms on the same
// numbers ("001 Demo/world.skv"); change both together.
namespace demo_content {

constexpr int kTileSize = 128;
constexpr int kSceneColumns = 7;
constexpr int kSceneRows = 5;
constexpr int kSceneWidth = kTileSize * kSceneColumns;  // 896
constexpr int kSceneHeight = kTileSize * kSceneRows;    // 640

// Three rooms side by side under one ceiling. The left room's floor runs
// down to the middle room's level floor, the right room's floor rises to the
// right; a stone column stands on the wall between the middle and right rooms.
constexpr int kCeiling = 40;
constexpr int kLeftWall = 300;
constexpr int kColumnWall = 600;
constexpr int kColumnHalfWidth = 8;
constexpr int kLeftFloorHigh = 520;
constexpr int kFloor = 560;
constexpr int kRightFloorHigh = 530;

// The 800 x 600 view the world opens on (and scripts/demo photographs): the
// middle of the scene, from the ceiling down.
constexpr int kViewLeft = 48;
constexpr int kViewTop = 40;
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// The floor's height at x.
constexpr int FloorAt(int x) {
    if (x < kLeftWall)
        return kLeftFloorHigh + (kFloor - kLeftFloorHigh) * x / kLeftWall;
    if (x < kColumnWall)
        return kFloor;
    return kFloor - (kFloor - kRightFloorHigh) * (x - kColumnWall) / (kSceneWidth - kColumnWall);
}

}  // namespace demo_content
