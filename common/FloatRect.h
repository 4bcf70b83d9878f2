#pragma once
// Four floats (vehicle cabins and similar areas). Held as top, left, right,
// bottom; the archive stores them as left, top, right, bottom.
struct FloatRect {
    float top = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    bool operator==(const FloatRect&) const = default;
};
