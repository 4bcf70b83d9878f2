#pragma once
// Integer geometry of the display code: points and rectangles.
struct IntPoint {
    int x = 0;
    int y = 0;

    IntPoint() = default;
    IntPoint(int x_, int y_) : x(x_), y(y_) {}
    bool operator==(const IntPoint&) const = default;
};

struct IntRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    IntRect() = default;
    IntRect(int left_, int top_, int right_, int bottom_) : left(left_), top(top_), right(right_), bottom(bottom_) {}
    bool operator==(const IntRect&) const = default;
};

// The two ends of a line, as drawn from (x1, y1) to (x2, y2).
struct LineEnds {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool operator==(const LineEnds&) const = default;
};
