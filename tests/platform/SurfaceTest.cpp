// Memory surfaces: made zero-filled with a padded pitch, filled and blitted
// with a colour key and nearest-pixel stretching, and failing on request.
#include <gtest/gtest.h>

#include "platform/Surface.h"

namespace {

using platform::Surface;
using platform::SurfaceFaults;
using platform::SurfaceRect;

// Stops at the width, not the pitch, so padding pixels never enter a comparison.
std::vector<std::uint16_t> Row(const Surface& s, int y) {
    std::vector<std::uint16_t> row;
    for (int x = 0; x < s.GetWidth(); ++x)
        row.push_back(s.GetPixel(x, y));
    return row;
}

TEST(Surfaces, AreMadeEmptyWithAPitchOfWholeGroups) {
    auto surface = Surface::Create(5, 3, 2);
    ASSERT_NE(surface, nullptr);
    // The pitch counts pixels, not bytes: five 16-bit pixels would fill 10 bytes, while 5 pixels
    // round up to 8.
    EXPECT_EQ(surface->GetPitch(), 8);
    EXPECT_EQ(surface->GetFormat(), 2);
    EXPECT_EQ(Row(*surface, 2), std::vector<std::uint16_t>(5, 0));
    EXPECT_EQ(Surface::Create(0, 3, 2), nullptr);
    EXPECT_EQ(Surface::Create(3, 100000, 2), nullptr);
}

TEST(Surfaces, LockOnceAndFailWhenTestsSaySo) {
    auto surface = Surface::Create(4, 4, 2);
    ASSERT_NE(surface->Lock(), nullptr);
    EXPECT_EQ(surface->Lock(), nullptr) << "locked already";
    // Without this unlock the next null could come from the held lock and would prove nothing
    // about the fault.
    surface->Unlock();
    SurfaceFaults::FailLocks(1);
    EXPECT_EQ(surface->Lock(), nullptr);
    // The single fault is used up, and the failed attempt did not leave the surface locked.
    EXPECT_NE(surface->Lock(), nullptr);
    surface->Unlock();
    SurfaceFaults::FailCreations(2);
    EXPECT_EQ(Surface::Create(4, 4, 2), nullptr);
    EXPECT_EQ(Surface::Create(4, 4, 2), nullptr);
    EXPECT_NE(Surface::Create(4, 4, 2), nullptr);
    SurfaceFaults::Reset();
}

TEST(Surfaces, BlitsKeyOutZeroAndStretchByNearestPixel) {
    auto source = Surface::Create(4, 1, 2);
    const std::uint16_t pixels[] = {1, 0, 3, 4};
    // One straight copy works because there is a single row; further rows would each start a pitch
    // apart.
    std::copy(pixels, pixels + 4, source->GetPixels());
    struct Case {
        SurfaceRect dest, from;
        bool keyed;
        std::vector<std::uint16_t> row;
    };
    // Right and bottom edges are exclusive. Stretching 4 to 6 reads source x 0, 0, 1, 2, 2, 3.
    // Cutting keeps the scale: from -2, the first visible pixel has dx 2 and reads source 2, value
    // 3.
    const Case cases[] = {
        {{0, 0, 4, 1}, {0, 0, 4, 1}, false, {1, 0, 3, 4, 9, 9}},
        {{1, 0, 5, 1}, {0, 0, 4, 1}, true, {9, 1, 9, 3, 4, 9}},
        {{0, 0, 6, 1}, {0, 0, 4, 1}, false, {1, 1, 0, 3, 3, 4}},   // x = (dx x 4) / 6
        {{0, 0, 2, 1}, {0, 0, 4, 1}, false, {1, 3, 9, 9, 9, 9}},   // shrunk
        {{-2, 0, 2, 1}, {0, 0, 4, 1}, false, {3, 4, 9, 9, 9, 9}},  // cut on the left
        {{4, 0, 8, 1}, {0, 0, 4, 1}, false, {9, 9, 9, 9, 1, 0}},   // cut on the right
    };
    for (const Case& c : cases) {
        auto dest = Surface::Create(6, 1, 2);
        // 9 is not in the source, so a pixel left alone differs from a copied 0.
        dest->Fill(9, {0, 0, 6, 1});
        EXPECT_TRUE(dest->Blit(c.dest, *source, c.from, c.keyed));
        EXPECT_EQ(Row(*dest, 0), c.row) << c.dest.left << ".." << c.dest.right;
    }
    auto dest = Surface::Create(6, 1, 2);
    EXPECT_FALSE(dest->Blit({0, 0, 0, 1}, *source, {0, 0, 4, 1}, false));
    SurfaceFaults::FailBlits(1);
    // The first case above makes this same blit succeed, so only the requested fault explains the
    // false.
    EXPECT_FALSE(dest->Blit({0, 0, 4, 1}, *source, {0, 0, 4, 1}, false));
    SurfaceFaults::Reset();
}

}  // namespace
