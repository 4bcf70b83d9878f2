#pragma once
// Two floats: positions, velocities and offsets.
struct Vector2D {
    float x = 0.0f;
    float y = 0.0f;

    Vector2D() = default;
    Vector2D(float x_, float y_) : x(x_), y(y_) {}
    bool operator==(const Vector2D&) const = default;
};
