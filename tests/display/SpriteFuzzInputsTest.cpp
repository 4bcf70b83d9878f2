// The kept inputs of the sprite and tint fuzz targets, read again through
// the same harnesses: the seeds are read, the damaged ones refused.
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "fuzz/SpriteFuzzHarness.h"
#include "fuzz/TintFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

namespace {

// The harness's own catalogue texts, which name their tag and index.
class SpriteFuzzInputs : public SpriteTest {
protected:
    // The base class loads the demo catalogue, so the clearing has to come after it. With those
    // texts left in place the messages would not be the bare tag and index, such as display_engine
    // 1, that the tests below expect.
    void SetUp() override {
        SpriteTest::SetUp();
        theCatalogue().Clear();
    }
};

// Fixing the kind as a template argument leaves a function of data and size, the form
// ExpectKeptFuzzInputs is handed for each group of inputs.
template <SpriteFileKind kind>
std::string Read(const unsigned char* data, std::size_t size) {
    return sprite_fuzz::ReadInput(kind, data, size);
}

}  // namespace

// The flagged file must report a gallery_error text of its own, apart from the display_engine text
// of the damaged ones.
TEST_F(SpriteFuzzInputs, PlainSpriteFiles) {
    ExpectKeptFuzzInputs("sprite_s16",
                         {{"good", ""},
                          {"count_past_end", "display_engine 1"},
                          {"pixel_data_cut_short", "display_engine 1"},
                          {"flagged_run_length", "gallery_error 2"}},
                         Read<SpriteFileKind::Plain>);
}

// The damaged files and the old format share one expected text, so this test tells refusal from
// success but not one cause from another; SpriteFileFormatTest.cpp checks the causes.
TEST_F(SpriteFuzzInputs, RunLengthSpriteFiles) {
    ExpectKeptFuzzInputs("sprite_c16",
                         {{"good", ""},
                          {"count_past_end", "CompressedGallery::CompressedGallery"},
                          {"line_offset_past_end", "CompressedGallery::CompressedGallery"},
                          {"line_without_end_tag", "CompressedGallery::CompressedGallery"},
                          {"run_wider_than_image", "CompressedGallery::CompressedGallery"},
                          {"old_format", "CompressedGallery::CompressedGallery"},
                          {"huge_shared_lines", "CompressedGallery::CompressedGallery"},
                          {"line_among_pixels", "CompressedGallery::CompressedGallery"}},
                         Read<SpriteFileKind::RunLength>);
}

TEST_F(SpriteFuzzInputs, TileFiles) {
    ExpectKeptFuzzInputs("sprite_blk",
                         {{"good", ""}, {"tile_64x128", "display_engine 1"}, {"cut_short", "display_engine 1"}},
                         Read<SpriteFileKind::Tiles>);
}

// A negative table length is no refusal: the settings that follow it are enough to rebuild the
// table. Of these inputs the unknown tag alone gives false.
TEST_F(SpriteFuzzInputs, TintManagers) {
    ExpectKeptFuzzInputs(
        "tint_manager",
        {{"stored_table", ""}, {"settings_only", ""}, {"unknown_tag", "false"}, {"negative_length", ""}},
        tint_fuzz::ReadInput);
}
