#pragma once
// The circular view: each row of a finished frame pressed sideways towards
// the chord of a circle centred on the frame, whose diameter is the smaller
// of its width and height. At 0 % the rows are untouched; at 100 % a row is
// exactly its chord and the rows above and below the circle are black.
#include <cstdint>
#include <vector>

namespace display {

// How far the squeeze moves per presented frame, in percent.
constexpr int kSqueezeStep = 5;
constexpr int kFullSqueeze = 100;

// Squeezes the width x height pixels (rows pitch apart) by percent (clamped
// to 0..100), resampling each row by nearest pixel; scratch holds a row.
void SqueezeTowardsCircle(std::uint16_t* pixels, int width, int height, int pitch, int percent,
                          std::vector<std::uint16_t>& scratch);

}  // namespace display
