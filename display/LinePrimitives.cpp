// Lines: into a bitmap, stippled or plain into the frame, and the clipper
// that keeps their ends inside a rectangle.
#include <algorithm>
#include <cstdlib>

#include "display/Bitmap.h"
#include "display/DisplayEngine.h"

namespace {

// Black would be transparent in sprites; black lines are drawn pale.
constexpr std::uint16_t kBlack565 = 0xC7FF;
constexpr std::uint16_t kBlack555 = 0x63FF;
// Cohen-Sutherland needs at most one step per edge; more means the
// rectangle itself is empty.
constexpr int kMaximumClipSteps = 8;

// Visits the pixels of the line from (x1, y1) to (x2, y2), both ends
// included, max(dx, dy) + 1 of them.
template <typename Visit>
void WalkLine(int x1, int y1, int x2, int y2, Visit visit) {
    int x = x1, y = y1;
    visit(x, y);
    // The longer axis moves one pixel each step, and the shorter one only when the running error
    // exceeds the longer length. From (0, 0) to (4, 2) the error starts at 2 and the pixels are
    // (0, 0), (1, 0), (2, 1), (3, 1), (4, 2).
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
    if (dx < dy) {
        int error = dy >> 1;
        for (int i = 0; i < dy; ++i) {
            error += dx;
            y += stepY;
            if (error > dy) {
                x += stepX;
                error -= dy;
            }
            visit(x, y);
        }
    } else {
        int error = dx >> 1;
        for (int i = 0; i < dx; ++i) {
            error += dy;
            x += stepX;
            if (error > dx) {
                y += stepY;
                error -= dx;
            }
            visit(x, y);
        }
    }
}

bool InsideTarget(const DrawingTarget& target, int x1, int y1, int x2, int y2) {
    // An x at or past the pitch would land in the next row, so the smaller of clip edge and pitch
    // is the limit.
    const int right = std::min(target.clip.right, target.pitch);
    return x1 >= 0 && y1 >= 0 && x2 >= 0 && y2 >= 0 && x1 < right && x2 < right && y1 < target.clip.bottom &&
           y2 < target.clip.bottom;
}

int Outcode(const IntRect& rect, int x, int y) {
    // Bits 1 and 2 mean below and above, 4 and 8 right and left. Right and bottom are exclusive:
    // for the rectangle (0, 0, 100, 50) the point (120, 60) gives 5 and (99, 49) gives 0.
    int code = 0;
    if (y >= rect.bottom)
        code |= 1;
    else if (y < rect.top)
        code |= 2;
    if (x >= rect.right)
        code |= 4;
    else if (x < rect.left)
        code |= 8;
    return code;
}

// a + (b - a) x numerator / denominator, in 64 bits, truncating toward
// zero (the caller has made sure the denominator is not 0).
int Interpolate(int a, int b, int numerator, int denominator) {
    // From 10 to 20 at 1/3 this gives 13, and from 10 to 0 it gives 7. The difference b - a is
    // still taken in int, so the ends must lie close enough together for it to fit.
    return static_cast<int>(a + static_cast<long long>(b - a) * numerator / denominator);
}

}  // namespace

std::uint16_t DisplayEngine::PackColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    // Format 1 is 555; every other value is treated as 565. Red 255, green 128, blue 0 packs to
    // 0xFC00 in 565 and to 0x7E00 in 555.
    const bool rgb565 = m_pixelFormat != 1;
    if (red == 0 && green == 0 && blue == 0)
        return rgb565 ? kBlack565 : kBlack555;
    if (rgb565)
        return static_cast<std::uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
    return static_cast<std::uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

void DisplayEngine::DrawLineToBitmap(Bitmap* bitmap, int x1, int y1, int x2, int y2, std::uint8_t red,
                                     std::uint8_t green, std::uint8_t blue) {
    if (!bitmap || !bitmap->GetPixels())
        return;
    const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
    // A bitmap of no pixels has nowhere to clamp to.
    if (width <= 0 || height <= 0)
        return;
    auto clampX = [width](int x) { return std::clamp(x, 0, width - 1); };
    auto clampY = [height](int y) { return std::clamp(y, 0, height - 1); };
    // Each coordinate is clamped by itself, which keeps every write inside the bitmap but can
    // change the slope: in a 10 by 10 bitmap (0, 0) to (19, 9) is drawn as (0, 0) to (9, 9).
    x1 = clampX(x1), x2 = clampX(x2), y1 = clampY(y1), y2 = clampY(y2);
    const std::uint16_t colour = PackColour(red, green, blue);
    // Tested after the clamping, so a line whose ends both clamp to the same pixel draws nothing
    // either.
    if (x1 == x2 && y1 == y2)
        return;
    std::uint16_t* pixels = bitmap->GetPixels();
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { pixels[static_cast<std::size_t>(y) * width + x] = colour; });
}

void DisplayEngine::DrawStippledLine(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green,
                                     std::uint8_t blue, std::uint8_t on, std::uint8_t off, unsigned phase) {
    if (x1 == x2 && y1 == y2)
        return;
    // A lock taken here is still held on return, unlike in DrawLine, which releases the one it
    // took.
    if (!m_target.pixels && !LockBackBuffer())
        return;
    if (!InsideTarget(m_target, x1, y1, x2, y2))
        return;
    const std::uint16_t colour = PackColour(red, green, blue);
    // The sum is an int, so two counts of 255 do not wrap. A sum of 0 means a plain line and must
    // not reach the modulo below.
    const bool solid = on + off == 0;
    unsigned count = 0, gap = 0;
    if (!solid) {
        // Turns the phase into a place within the pattern. With on 4, off 2 and phase 5, count is
        // 4 and gap is 1, so the line begins with the last pixel of the gap.
        count = phase % (on + off);
        if (count >= on) {
            gap = count - on;
            count = on;
        }
    }
    const DrawingTarget& t = m_target;
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        std::uint16_t& pixel = t.pixels[static_cast<std::size_t>(y) * t.pitch + x];
        if (solid) {
            pixel = colour;
        } else if (count < on) {
            pixel = colour;
            ++count;
            gap = 0;
        } else if (gap < off) {
            pixel = 0;
            ++gap;
        } else {
            // The pixel on which the counters start over is left as it was. With on 4 and off 2 a
            // round is four coloured pixels, two written as 0 and one untouched.
            count = 0;
            gap = 0;
        }
    });
}

void DisplayEngine::DrawLine(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const bool lockedHere = !m_target.pixels;
    if (lockedHere && !LockBackBuffer())
        return;
    // Tested as a condition, not with an early return, so that a line outside the target still
    // reaches the unlock below.
    if (InsideTarget(m_target, x1, y1, x2, y2) && !(x1 == x2 && y1 == y2)) {
        const std::uint16_t colour = PackColour(red, green, blue);
        const DrawingTarget& t = m_target;
        WalkLine(x1, y1, x2, y2, [&](int x, int y) { t.pixels[static_cast<std::size_t>(y) * t.pitch + x] = colour; });
    }
    if (lockedHere)
        UnlockBackBuffer();
}

// The ends are changed in place, and may have been moved even when the result is false. A negative
// coordinate refuses the whole line before any clipping.
bool ClipLine(const IntRect& rect, int& x1, int& y1, int& x2, int& y2) {
    if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0)
        return false;
    int code1 = Outcode(rect, x1, y1), code2 = Outcode(rect, x2, y2);
    for (int step = 0; step <= kMaximumClipSteps; ++step) {
        if (code1 == 0 && code2 == 0)
            return true;
        // Both ends lie beyond the same edge, so no part of the line can be inside.
        if (code1 & code2)
            return false;
        // Bits 1 and 2 concern y, the others x. The level test that follows also keeps the divisor
        // passed to Interpolate from being 0.
        const int code = code1 ? code1 : code2;
        // Ends on one level cannot cross that level's edge.
        if (((code & 3) && y1 == y2) || (!(code & 3) && x1 == x2))
            return false;
        int x = 0, y = 0;
        if (code & 1) {
            y = rect.bottom - 1;
            x = Interpolate(x1, x2, rect.bottom - 1 - y1, y2 - y1);
        } else if (code & 2) {
            y = rect.top;
            x = Interpolate(x1, x2, rect.top - y1, y2 - y1);
        } else if (code & 4) {
            // The last column inside, since right is exclusive. In the rectangle (0, 0, 100, 50)
            // the line (10, 10) to (210, 30) has its second end moved to x 99, y 10 + 20 x 89 /
            // 200 = 18.
            x = rect.right - 1;
            y = Interpolate(y1, y2, rect.right - 1 - x1, x2 - x1);
        } else {
            x = rect.left;
            y = Interpolate(y1, y2, rect.left - x1, x2 - x1);
        }
        // Equal codes for both ends were refused above, so this comparison tells surely which end
        // the code came from.
        if (code == code1) {
            x1 = x, y1 = y;
            code1 = Outcode(rect, x1, y1);
        } else {
            x2 = x, y2 = y;
            code2 = Outcode(rect, x2, y2);
        }
    }
    return false;
}
