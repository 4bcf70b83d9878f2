#pragma once
// Small vector arithmetic of the room system, kept beside the map so that the
// shared Vector2D stays a plain pair.
#include <cmath>

#include "common/Vector2D.h"

namespace map_geometry {

inline Vector2D Add(const Vector2D& a, const Vector2D& b) { return Vector2D(a.x + b.x, a.y + b.y); }
inline Vector2D Subtract(const Vector2D& a, const Vector2D& b) { return Vector2D(a.x - b.x, a.y - b.y); }
inline Vector2D Scale(const Vector2D& a, float k) { return Vector2D(a.x * k, a.y * k); }
inline float Dot(const Vector2D& a, const Vector2D& b) { return a.x * b.x + a.y * b.y; }
inline float Length(const Vector2D& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline float SquaredLength(const Vector2D& a) { return a.x * a.x + a.y * a.y; }

// The parameters of the crossing along both segments; false when parallel.
inline bool CrossingParameters(const Vector2D& start1, const Vector2D& d1, const Vector2D& start2, const Vector2D& d2,
                               float& t1, float& t2) {
    const float cross = d1.x * d2.y - d1.y * d2.x;
    if (cross == 0.0f)
        return false;
    const float dx = start1.x - start2.x;
    const float dy = start1.y - start2.y;
    t2 = (d1.x * dy - d1.y * dx) / cross;
    t1 = (d2.x * dy - d2.y * dx) / cross;
    return true;
}

// The point where two segments, each a start and a direction, cross. Here
// in full: a line of sight asks it of every piece of every room it passes.
inline bool SegmentsCross(const Vector2D& start1, const Vector2D& direction1, const Vector2D& start2,
                          const Vector2D& direction2, Vector2D& point) {
    float t1 = 0.0f, t2 = 0.0f;
    if (!CrossingParameters(start1, direction1, start2, direction2, t1, t2))
        return false;
    if (t1 < 0.0f || t1 > 1.0f || t2 < 0.0f || t2 > 1.0f)
        return false;
    point = Add(start1, Scale(direction1, t1));
    return true;
}

}  // namespace map_geometry
