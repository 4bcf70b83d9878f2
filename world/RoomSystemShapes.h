#pragma once
// The outline by which the room system sees a rectangle: the diamond through
// the midpoints of its four edges. Its corners take no part in any test.
#include "common/Vector2D.h"

namespace room_system_shapes {

struct Diamond {
    Diamond(const Vector2D& topLeft, float width, float height) {
        const float halfWidth = (width - 1.0f) * 0.5f;
        const float halfHeight = (height - 1.0f) * 0.5f;
        left = Vector2D(topLeft.x, topLeft.y + halfHeight);
        top = Vector2D(topLeft.x + halfWidth, topLeft.y);
        right = Vector2D(topLeft.x + width - 1.0f, topLeft.y + halfHeight);
        bottom = Vector2D(topLeft.x + halfWidth, topLeft.y + height - 1.0f);
    }
    Vector2D left, top, right, bottom;
};

}  // namespace room_system_shapes
