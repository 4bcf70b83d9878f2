#pragma once
// Where the pixel routines draw: the locked 16-bit surface, its row length
// and the clip rectangle. The display engine fills it when it locks its draw
// buffer and clears the address when it unlocks.
#include <cstdint>

#include "common/IntRect.h"

struct DrawingTarget {
    std::uint16_t* pixels = nullptr;  // the locked surface; null while nothing is locked
    int pitch = 0;                    // row length in pixels
    int tileRowStep = 0;              // pitch in bytes minus 256: end of one 128-pixel row to the next
    IntRect clip;                     // left and top inclusive, right and bottom exclusive
};
