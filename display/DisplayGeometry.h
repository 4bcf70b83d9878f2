#pragma once
// The display's fixed sizes and the conversion between the engine's
// rectangles and the platform's surface rectangles.
#include "common/IntRect.h"
#include "platform/Surface.h"

namespace display {

inline constexpr int kFullScreenWidth = 800;
inline constexpr int kFullScreenHeight = 600;
inline constexpr int kBitsPerPixel = 16;
// A full-screen popup is as large as the mode plus what a frame would take.
inline constexpr int kPopupExtraWidth = 6;
inline constexpr int kPopupExtraHeight = 22;
// A tile row: 128 pixels of 2 bytes.
inline constexpr int kTileRowBytes = 256;

inline platform::SurfaceRect ToSurfaceRect(const IntRect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline IntRect ToIntRect(const platform::SurfaceRect& r) { return IntRect(r.left, r.top, r.right, r.bottom); }

}  // namespace display
