/*
 * Keeps 16-bit pixels in padded rows and changes them by fills and blits clipped to the surface. A
 * surface leaves Create zeroed and unlocked; the lock only refuses a second Lock, while Fill, Blit
 * and GetPixels do not consult it. Paths that may change pixels take a new stamp from one shared
 * counter. Failures asked for by tests wait in counters that creation, locking and blitting
 * consult after their own checks.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace platform {

namespace {

// Rows are padded to a multiple of 4 pixels, as video memory pads them, so
// that nothing may take the width for the pitch.
constexpr int kPitchAlignment = 4;
// Larger than any display mode or remote view.
constexpr int kMaximumSide = 8192;

int g_failCreations = 0;
int g_failLocks = 0;
int g_failBlits = 0;

// One sequence for every surface: a surface made where another was freed
// never takes up its stamps.
std::atomic<std::uint64_t> g_nextChangeStamp{1};

// Uses up one requested failure: a count of 2 makes the next two calls answer true, and later ones
// false. A zero or negative count never fails anything.
bool Take(int& counter) {
    if (counter <= 0)
        return false;
    --counter;
    return true;
}

}  // namespace

void SurfaceFaults::FailCreations(int count) { g_failCreations = count; }
void SurfaceFaults::FailLocks(int count) { g_failLocks = count; }
void SurfaceFaults::FailBlits(int count) { g_failBlits = count; }
void SurfaceFaults::Reset() { g_failCreations = g_failLocks = g_failBlits = 0; }
bool SurfaceFaults::TakeCreationFailure() { return Take(g_failCreations); }
bool SurfaceFaults::TakeLockFailure() { return Take(g_failLocks); }
bool SurfaceFaults::TakeBlitFailure() { return Take(g_failBlits); }

Surface::Surface(int width, int height, int pitch, int format)
    : m_width(width),
      m_height(height),
      m_pitch(pitch),
      m_format(format),
      m_pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0) {
    NoteChange();
}

// Relaxed order is enough, as only the number's uniqueness matters; the stamp does not publish the
// pixel writes to another thread.
void Surface::NoteChange() { m_changeStamp = g_nextChangeStamp.fetch_add(1, std::memory_order_relaxed); }

std::unique_ptr<Surface> Surface::Create(int width, int height, int format) {
    if (width < 1 || height < 1 || width > kMaximumSide || height > kMaximumSide)
        return nullptr;
    // Asked after the size check, so a refused size does not use up a requested failure.
    if (SurfaceFaults::TakeCreationFailure())
        return nullptr;
    // Rounds up to the next multiple of 4: width 5 gives (5 + 3) / 4 * 4 = 8, and width 8 stays 8.
    const int pitch = (width + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
    try {
        return std::unique_ptr<Surface>(new Surface(width, height, pitch, format));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::uint16_t* Surface::Lock() {
    // A surface already locked is refused first, without using up a requested lock failure.
    if (m_locked || SurfaceFaults::TakeLockFailure())
        return nullptr;
    m_locked = true;
    NoteChange();
    return m_pixels.data();
}

void Surface::Unlock() {
    // Whatever was drawn while locked is a change seen from here on.
    if (m_locked)
        NoteChange();
    m_locked = false;
}

std::uint16_t* Surface::GetPixels() {
    // The stamp moves at this call, not at the writes, so later writes through a kept pointer go
    // unnoticed.
    NoteChange();
    return m_pixels.data();
}

void Surface::Fill(std::uint16_t colour, const SurfaceRect& rect) {
    const int left = std::max(rect.left, 0), right = std::min(rect.right, m_width);
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, m_height);
    // A reversed span must not reach std::fill; a reversed height needs no check, since the row
    // loop then runs zero times.
    if (left >= right)
        return;
    NoteChange();
    for (int y = top; y < bottom; ++y) {
        std::uint16_t* row = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch);
        std::fill(row + left, row + right, colour);
    }
}

bool Surface::Blit(const SurfaceRect& destRect, const Surface& source, const SurfaceRect& sourceRect,
                   bool colourKeyed) {
    const int destWidth = destRect.Width(), destHeight = destRect.Height();
    const int sourceWidth = sourceRect.Width(), sourceHeight = sourceRect.Height();
    // Also keeps the divisions by the destination's width and height below from meeting zero.
    if (destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    if (SurfaceFaults::TakeBlitFailure())
        return false;
    NoteChange();
    const bool sameSize = destWidth == sourceWidth && destHeight == sourceHeight;
    const int left = std::max(destRect.left, 0), right = std::min(destRect.right, m_width);
    const int top = std::max(destRect.top, 0), bottom = std::min(destRect.bottom, m_height);
    // A surface blitted onto itself is read from a copy.
    std::vector<std::uint16_t> copy;
    const std::uint16_t* sourcePixels = source.m_pixels.data();
    if (&source == this) {
        copy = m_pixels;
        sourcePixels = copy.data();
    }
    if (sameSize) {
        // Unstretched: whole row spans, the common case of presenting.
        const int dx = sourceRect.left - destRect.left, dy = sourceRect.top - destRect.top;
        // Clips to both surfaces at once. With source left 10 and destination left 4, dx is 6, so
        // destination x 4 reads source x 10; a source 20 wide ends the span at x 14.
        const int x0 = std::max(left, -dx), x1 = std::min(right, source.m_width - dx);
        const int y0 = std::max(top, -dy), y1 = std::min(bottom, source.m_height - dy);
        for (int y = y0; y < y1; ++y) {
            const std::uint16_t* from =
                sourcePixels + static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(source.m_pitch) + (x0 + dx);
            std::uint16_t* to = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch) + x0;
            if (!colourKeyed) {
                if (x1 > x0)
                    std::copy(from, from + (x1 - x0), to);
                continue;
            }
            for (int i = 0; i < x1 - x0; ++i)
                if (from[i] != 0)
                    to[i] = from[i];
        }
        return true;
    }
    // Nearest pixel by stepping: source x = source left + (x - dest left) x
    // source width / dest width, kept as a quotient and a remainder so that
    // no pixel costs a division.
    const int stepX = sourceWidth / destWidth, stepRemainderX = sourceWidth % destWidth;
    // Wholly clipped away is still a success, as in the unstretched case.
    if (left >= right)
        return true;
    const long long startX = static_cast<long long>(left - destRect.left) * sourceWidth;
    // The left edge is never below destRect.left, so startX is not negative and the division
    // rounds down. Stretching 3 pixels to 5 reads source columns 0, 0, 1, 1, 2; clipped to begin
    // at the third, startX is 6, giving quotient 1 and remainder 1.
    const long long firstX = sourceRect.left + startX / destWidth, firstRemainderX = startX % destWidth;
    for (int y = top; y < bottom; ++y) {
        const long long sy = sourceRect.top + static_cast<long long>(y - destRect.top) * sourceHeight / destHeight;
        if (sy < 0 || sy >= source.m_height)
            continue;
        const std::uint16_t* sourceRow =
            sourcePixels + static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.m_pitch);
        std::uint16_t* destRow = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch);
        long long sx = firstX, remainder = firstRemainderX;
        for (int x = left; x < right; ++x) {
            // A column outside the source is skipped, but the stepping below must still run to
            // keep later columns aligned.
            if (sx >= 0 && sx < source.m_width) {
                const std::uint16_t pixel = sourceRow[sx];
                if (!colourKeyed || pixel != 0)
                    destRow[x] = pixel;
            }
            sx += stepX;
            remainder += stepRemainderX;
            // One subtraction is enough: the remainder and its step are both below destWidth, so
            // their sum is below twice that.
            if (remainder >= destWidth) {
                remainder -= destWidth;
                ++sx;
            }
        }
    }
    return true;
}

}  // namespace platform
