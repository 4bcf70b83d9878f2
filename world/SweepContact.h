#pragma once
// What a swept search of the room system or of a cabin reports about the
// first contact of a moving outline.
#include <limits>

#include "common/Vector2D.h"

class Door;

struct SweepContact {
    static constexpr float kNoDistance = std::numeric_limits<float>::max();

    // Where the outline touches, held 0.1 pixel short of the piece.
    Vector2D contactPoint;
    // How far the outline moves until that contact.
    Vector2D displacement;
    // The piece struck; null when a piece's end point struck the outline.
    const Door* piece = nullptr;
    // A piece's end point struck an edge of the outline.
    bool cornerContact = false;
    Vector2D cornerPoint;
    // Rectangles: the end point struck strictly inside an outline edge, and
    // that edge.
    bool edgeInterior = false;
    Vector2D edgeDirection;
    // Bodies: a foot landed on a floor, and which.
    bool footOnFloor = false;
    int footIndex = 0;
    // Cabins: the side struck (0 left, 1 right, 2 top, 3 bottom) and its
    // direction.
    int side = -1;
    Vector2D sideDirection;
    // |displacement|², which picks the nearest contact.
    float squaredDistance = kNoDistance;
};
