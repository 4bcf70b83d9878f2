/*
 * Narrows each row of a 16-bit image in place towards its chord in a centred circle as wide as the
 * shorter side. The freed ends become zero, and at full squeeze so do rows outside the circle.
 */
#include "display/CircularSqueeze.h"

#include <algorithm>
#include <cmath>

namespace display {

void SqueezeTowardsCircle(std::uint16_t* pixels, int width, int height, int pitch, int percent,
                          std::vector<std::uint16_t>& scratch) {
    percent = std::clamp(percent, 0, kFullSqueeze);
    if (!pixels || width <= 0 || height <= 0 || percent == 0)
        return;
    const double radius = std::min(width, height) / 2.0;
    const double squeeze = percent / static_cast<double>(kFullSqueeze);
    scratch.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        // Measured from the pixel's middle, so the rows mirror: height 4 gives -1.5, -0.5, 0.5,
        // 1.5.
        const double dy = y + 0.5 - height / 2.0;
        const double chord = std::abs(dy) < radius ? 2.0 * std::sqrt(radius * radius - dy * dy) : 0.0;
        // The row's new width, from the whole row towards the chord.
        const int squeezed = static_cast<int>(std::lround(width - (width - chord) * squeeze));
        std::uint16_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        if (squeezed >= width)
            continue;
        // The row is rewritten in place, so its pixels are read from this copy.
        std::copy(row, row + width, scratch.begin());
        std::fill(row, row + width, std::uint16_t{0});
        const int left = (width - squeezed) / 2;
        for (int x = 0; x < squeezed; ++x) {
            // Picks the nearest earlier pixel: with 100 squeezed to 50, x 10 takes pixel 20.
            const int source = static_cast<int>(static_cast<long long>(x) * width / squeezed);
            row[left + x] = scratch[static_cast<std::size_t>(source)];
        }
    }
}

}  // namespace display
