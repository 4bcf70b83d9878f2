// The transparent sprite blits, plain and run-length, each also mirrored,
// into the drawing target. They clip on the left and at the top against 0,
// on the right against the smaller of the pitch and the clip rectangle's
// right, and at the bottom against the clip rectangle's bottom.
#include <algorithm>

#include "display/Bitmap.h"
#include "display/CompressedBitmap.h"
#include "display/DisplayEngine.h"

namespace {

// The part of a sprite of size (width, height) at (x, y) that lies inside
// the target: skip columns and rows of the source, and the visible size.
struct Visible {
    int x = 0;
    int y = 0;
    int skipX = 0;
    int skipY = 0;
    int width = 0;
    int height = 0;
};

bool Clip(const DrawingTarget& target, int x, int y, int width, int height, Visible& out) {
    out = Visible{x, y, 0, 0, width, height};
    if (out.x < 0) {
        out.width += out.x;
        if (out.width <= 0)
            return false;
        out.skipX = -out.x;
        out.x = 0;
    }
    if (out.y < 0) {
        out.height += out.y;
        if (out.height <= 0)
            return false;
        out.skipY = -out.y;
        out.y = 0;
    }
    const int right = std::min(target.pitch, target.clip.right);
    if (out.x + out.width > right) {
        out.width = right - out.x;
        if (out.width <= 0)
            return false;
    }
    if (out.y + out.height > target.clip.bottom) {
        out.height = target.clip.bottom - out.y;
        if (out.height <= 0)
            return false;
    }
    return true;
}

template <bool Mirrored>
void BlitPlain(const DrawingTarget& target, const IntPoint& position, const Bitmap& bitmap) {
    const int width = bitmap.GetWidth();
    const std::uint16_t* pixels = bitmap.GetPixels();
    Visible v;
    if (!pixels || !Clip(target, position.x, position.y, width, bitmap.GetHeight(), v))
        return;
    for (int row = 0; row < v.height; ++row) {
        const std::uint16_t* source =
            pixels + static_cast<std::size_t>(v.skipY + row) * static_cast<std::size_t>(width);
        std::uint16_t* dest =
            target.pixels + static_cast<std::size_t>(v.y + row) * static_cast<std::size_t>(target.pitch) + v.x;
        if constexpr (Mirrored) {
            // Target column c shows source column width - 1 - (skipX + c).
            const std::uint16_t* from = source + (width - 1 - v.skipX);
            for (int c = 0; c < v.width; ++c)
                if (const std::uint16_t p = *(from - c))
                    dest[c] = p;
        } else {
            const std::uint16_t* from = source + v.skipX;
            for (int c = 0; c < v.width; ++c)
                if (const std::uint16_t p = from[c])
                    dest[c] = p;
        }
    }
}

// Draws the source columns [first, last) of one run-length row; a source
// column s lands at dest[s - first] (plain) or dest[last - 1 - s] (mirrored).
// Colour runs are copied whole, 0 included; the rest of a row past last is
// not read.
template <bool Mirrored>
void BlitRow(const std::uint16_t* tags, int first, int last, std::uint16_t* dest) {
    int column = 0;
    while (column < last) {
        const std::uint16_t tag = *tags++;
        if (tag == 0)
            return;
        const int count = tag >> 1;
        if (tag & 1) {
            const int from = std::max(column, first), to = std::min(column + count, last);
            if (from < to) {
                const std::uint16_t* run = tags + (from - column);
                if constexpr (Mirrored) {
                    std::uint16_t* out = dest + (last - 1 - from);
                    for (int i = 0; i < to - from; ++i)
                        *(out - i) = run[i];
                } else {
                    std::copy(run, run + (to - from), dest + (from - first));
                }
            }
            tags += count;
        }
        column += count;
    }
}

template <bool Mirrored>
void BlitCompressed(const DrawingTarget& target, const IntPoint& position, const CompressedBitmap& bitmap) {
    const int width = bitmap.GetWidth();
    Visible v;
    if (!Clip(target, position.x, position.y, width, bitmap.GetHeight(), v))
        return;
    // The source columns on show: mirrored, the visible target columns come
    // from the other end of each row.
    const int first = Mirrored ? width - v.skipX - v.width : v.skipX;
    const int last = first + v.width;
    for (int row = 0; row < v.height; ++row) {
        const std::uint16_t* tags = bitmap.GetLine(v.skipY + row);
        if (!tags)
            return;
        std::uint16_t* dest =
            target.pixels + static_cast<std::size_t>(v.y + row) * static_cast<std::size_t>(target.pitch) + v.x;
        BlitRow<Mirrored>(tags, first, last, dest);
    }
}

}  // namespace

void DisplayEngine::DrawSprite(const IntPoint& position, Bitmap* bitmap) {
    if (!bitmap || (!m_target.pixels && !LockBackBuffer()))
        return;
    BlitPlain<false>(m_target, position, *bitmap);
}

void DisplayEngine::DrawSpriteMirrored(const IntPoint& position, Bitmap* bitmap) {
    if (!bitmap || (!m_target.pixels && !LockBackBuffer()))
        return;
    BlitPlain<true>(m_target, position, *bitmap);
}

void DisplayEngine::DrawCompressedSprite(const IntPoint& position, CompressedBitmap* bitmap) {
    if (!bitmap || (!m_target.pixels && !LockBackBuffer()))
        return;
    BlitCompressed<false>(m_target, position, *bitmap);
}

void DisplayEngine::DrawCompressedSpriteMirrored(const IntPoint& position, CompressedBitmap* bitmap) {
    if (!bitmap || (!m_target.pixels && !LockBackBuffer()))
        return;
    BlitCompressed<true>(m_target, position, *bitmap);
}
