#pragma once
// The test of a point against one ceiling or floor line, shared by the piece
// tests, the look-up's copies of pieces and the look-up's squares, so that
// all of them give the same bits.
#include "world/Map.h"

namespace map_lines {

// The y at x of a line through (startX, startY).
inline float LineYAt(float startX, float startY, float slope, float x) { return startY + slope * (x - startX); }

inline bool IsBelowLine(float y, float line) { return y > line - Map::kInsideSlack; }
inline bool IsAboveLine(float y, float line) { return y < line + Map::kInsideSlack; }

}  // namespace map_lines
