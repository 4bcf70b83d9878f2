#pragma once
// A 16-bit drawing surface in memory, in place of a video card's surfaces:
// pixels row by row with a pitch, locked for the processor's drawing, filled
// and blitted with an optional colour key of 0 and nearest-pixel stretching.
// The display's primary surface, its back buffers and remote views are all
// surfaces; only the presenter shows one.
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Left and top inclusive, right and bottom exclusive.
struct SurfaceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class Surface {
public:
    // A surface of width x height pixels in format (1 = RGB 555, 2 = RGB
    // 565), every pixel 0. Null for a size below 1 or above the limit, when
    // memory runs out, or when a test made creation fail.
    static std::unique_ptr<Surface> Create(int width, int height, int format);

    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Row length in pixels (at least the width).
    int GetPitch() const { return m_pitch; }
    int GetFormat() const { return m_format; }

    // The first pixel for the processor to draw into, or null when the
    // surface cannot be locked (a test made the lock fail) or is locked
    // already.
    std::uint16_t* Lock();
    void Unlock();
    bool IsLocked() const { return m_locked; }
    // Brings a lost surface back; memory surfaces keep their pixels.
    void Restore() {}

    // Sets the pixels of rect (clipped to the surface) to colour.
    void Fill(std::uint16_t colour, const SurfaceRect& rect);
    // Copies sourceRect of source into destRect here, stretching by nearest
    // pixel when the sizes differ (source x = source left + (x - dest left) x
    // source width / dest width, likewise y). Pixels of the destination
    // outside this surface, and source pixels outside source, are left out;
    // with colourKeyed, source pixels of value 0 leave the destination as it
    // was. False when a rectangle is empty or a test made blits fail.
    bool Blit(const SurfaceRect& destRect, const Surface& source, const SurfaceRect& sourceRect, bool colourKeyed);

    // Read access for presenting, snapshots and tests (the lock is not needed).
    const std::uint16_t* GetPixels() const { return m_pixels.data(); }
    // Write access without the lock; counts as a change.
    std::uint16_t* GetPixels();
    std::uint16_t GetPixel(int x, int y) const {
        return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_pitch) + static_cast<std::size_t>(x)];
    }

    // Moves on whenever the pixels may change (a lock, an unlock, a fill, a
    // blit into the surface, write access); no two surfaces ever share one,
    // so that a presenter can tell an untouched frame from a new one.
    std::uint64_t GetChangeStamp() const { return m_changeStamp; }

private:
    Surface(int width, int height, int pitch, int format);
    void NoteChange();

    int m_width;
    int m_height;
    int m_pitch;
    int m_format;
    bool m_locked = false;
    std::uint64_t m_changeStamp = 0;
    std::vector<std::uint16_t> m_pixels;
};

// Failures a test can ask for: the next count creations, locks or blits of
// any surface fail. Main thread only.
class SurfaceFaults {
public:
    static void FailCreations(int count);
    static void FailLocks(int count);
    static void FailBlits(int count);
    static void Reset();

    static bool TakeCreationFailure();
    static bool TakeLockFailure();
    static bool TakeBlitFailure();
};

}  // namespace platform
