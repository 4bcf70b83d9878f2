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

}  // namespace map_geometry
