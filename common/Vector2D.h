#pragma once
// Two floats: positions, velocities and offsets.
struct Vector2D {
    float x = 0.0f;
    float y = 0.0f;

    Vector2D() = default;
    Vector2D(float x_, float y_) : x(x_), y(y_) {}
    bool operator==(const Vector2D&) const = default;

    // The mirror image in the line along d: keeps the part along d and
    // reverses the part across it. A zero d gives NaN components.
    Vector2D ReflectAbout(const Vector2D& d) const {
        const float k = 2.0f * (x * d.x + y * d.y) / (d.x * d.x + d.y * d.y);
        return Vector2D(d.x * k - x, d.y * k - y);
    }
};
