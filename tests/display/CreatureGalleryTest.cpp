// Creature galleries: the stepwise build of a composite run-length image
// from body-part galleries, its registration in the cache, slot sizes, the
// life of its file, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "SpriteTestSupport.h"
#include "display/CompressedGallery.h"
#include "display/CreatureGallery.h"

namespace sw = sprite_writer;

namespace {

// Writes small sprite files, loads them as body-part galleries and has the shared gallery join
// them into one composite, which is then compared sprite by sprite with its parts. A request
// carries the builder, the parts and an array that receives each part's first index, and the same
// request is handed in again until a gallery comes back. The builder keeps the progress between
// calls and owns both the composite and its file, so the tests use scopes to end a builder's life
// before they check what is left. SetUp must run before any part is made, because parts open the
// seed file first.
class CreatureGalleryTest : public SpriteTest {
protected:
    // A body part of count sprites, sprite i of size (i + 3) x (i % 4 + 1)
    // with a pattern that holds transparent and coloured runs.
    std::unique_ptr<CompressedGallery> Part(const std::string& name, int count, std::uint16_t colour) {
        std::vector<sw::Image> images;
        for (int i = 0; i < count; ++i) {
            // Size and colour both follow the index, so a sprite copied to the wrong place differs
            // from its neighbours: sprite 0 is 3x1, sprite 1 is 4x2, sprite 4 is 7x1.
            sw::Image image = sw::Filled(i + 3, i % 4 + 1, static_cast<std::uint16_t>(colour + i));
            // Clears pixels 0, 3, 6 and so on, counted through the whole image and not per row. In
            // the 4x2 sprite that is x 0 and 3 in the first row and x 2 in the second, so the runs
            // differ between rows.
            for (std::size_t p = 0; p < image.pixels.size(); p += 3)
                image.pixels[p] = 0;
            images.push_back(image);
        }
        Put(IMAGES_DIR, name, sw::MakeC16(1, images));
        // The gallery is opened on the seed file and only then filled from the part's own file by
        // InitBitmaps.
        auto part = std::make_unique<CompressedGallery>(FilePath("seed.c16", IMAGES_DIR, false));
        EXPECT_TRUE(part->InitBitmaps(FilePath(m_dir / ("Images/" + name), -1)));
        return part;
    }
    void SetUp() override {
        SpriteTest::SetUp();
        Put(IMAGES_DIR, "seed.c16", sw::MakeC16(1, {sw::Filled(3, 3, 1)}));
    }
    std::string GalleryFile(const std::string& moniker) { return "Creature Database/" + moniker + ".creaturegallery"; }
};

// A request for the whole build of a one-part composite.
CreatureGalleryRequest WholeBuild(CreatureGallery& builder, const std::string& name, CompressedGallery** parts,
                                  int* first) {
    // The request only points at the builder, the parts and the index array, so the caller must
    // keep all three alive while it is used. With wholeBuild set, one call runs the build to its
    // end instead of a single step.
    CreatureGalleryRequest request;
    request.creatureGallery = &builder;
    request.wholeBuild = true;
    request.name = name;
    request.partCount = 1;
    request.firstIndices = first;
    request.parts = parts;
    return request;
}

// Compares size, then the transparency of each pixel, then the encoded data, so equal shapes with
// different colours still count as different.
bool SameSprite(CompressedBitmap& a, CompressedBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.IsPixelTransparent(x, y) != b.IsPixelTransparent(x, y))
                return false;
    // The sizes are compared first, so the range taken from the first sprite also fits the second.
    // The halved size counts 16-bit words, and the last word is left out: 20 bytes give 9 words
    // compared.
    return a.GetEncodedSize() == b.GetEncodedSize() &&
           std::equal(a.GetLine(0), a.GetLine(0) + a.GetEncodedSize() / 2 - 1, b.GetLine(0));
}

}  // namespace

TEST_F(CreatureGalleryTest, ThreePartsBuildInElevenStepsIntoOneRegisteredGallery) {
    auto head = Part("head.c16", 12, 0x1000);
    auto body = Part("body.c16", 12, 0x2000);
    auto tail = Part("tail.c16", 7, 0x3000);
    CompressedGallery* parts[] = {head.get(), body.get(), tail.get()};
    // Starting from -1 shows that the build writes each entry, including the 0 of the first part.
    int first[3] = {-1, -1, -1};
    {
        // The inner scope ends the builder's life before the final checks on the file and the
        // cache.
        CreatureGallery builder(1, "moniker-1_a");
        EXPECT_TRUE(m_dir.Exists(GalleryFile("moniker-1_a")));
        CreatureGalleryRequest request;
        request.creatureGallery = &builder;
        request.ownerValue = 77;
        request.name = "norn";
        request.identifier = 5;
        request.partCount = 3;
        request.firstIndices = first;
        request.parts = parts;
        Gallery* gallery = nullptr;
        int steps = 0;
        // An unfinished step answers null, so the limit of 20 keeps a build that never completes
        // from hanging the test.
        while (!gallery && steps < 20) {
            gallery = theSharedGallery().CreateCreatureGallery(request);
            ++steps;
        }
        EXPECT_EQ(steps, 11);
        ASSERT_NE(gallery, nullptr);
        EXPECT_EQ(first[0], 0);
        // Each part starts where the one before it ends: 0, then 12, then 12 + 12 = 24, and the 7
        // tail sprites bring the count to 31.
        EXPECT_EQ(first[1], 12);
        EXPECT_EQ(first[2], 24);
        EXPECT_EQ(gallery->GetCount(), 31);
        EXPECT_EQ(gallery->GetOwnerValue(), 77);
        // Building takes no reference; only the request through CreateGallery below raises the
        // count to 1.
        EXPECT_EQ(gallery->GetReferenceCount(), 0);
        EXPECT_EQ(theSharedGallery().GetCreatureCount(), 1u);
        auto* composite = static_cast<CompressedGallery*>(gallery);
        // Composite index 13 is body sprite 13 - 12 = 1, and index 30 is tail sprite 30 - 24 = 6,
        // the last of all.
        EXPECT_TRUE(SameSprite(*composite->GetCompressedBitmap(13), *body->GetCompressedBitmap(1)));
        EXPECT_TRUE(SameSprite(*composite->GetCompressedBitmap(30), *tail->GetCompressedBitmap(6)));
        EXPECT_TRUE(SameSprite(*composite->GetCompressedBitmap(0), *head->GetCompressedBitmap(0)));
        // Asking the cache for the composite's own name finds it (no file of
        // that name exists); letting it go through the cache leaves it to its
        // builder.
        EXPECT_EQ(theSharedGallery().CreateGallery(FilePath("norn.C16", IMAGES_DIR)), gallery);
        EXPECT_EQ(gallery->GetReferenceCount(), 1);
        EXPECT_FALSE(theSharedGallery().ReleaseGallery(gallery));
        EXPECT_EQ(theSharedGallery().GetCreatureCount(), 1u);
        EXPECT_EQ(theSharedGallery().CreateCreatureGallery(request), nullptr);  // finished
    }
    EXPECT_FALSE(m_dir.Exists(GalleryFile("moniker-1_a")));
    EXPECT_EQ(theSharedGallery().GetCreatureCount(), 0u);
}

// Each composite is read from its own file, whatever the composites made and
// let go of before it held: more sprites, fewer, or other pixels.
TEST_F(CreatureGalleryTest, CompositesMadeOneAfterAnotherShowTheirOwnSprites) {
    struct Case {
        const char* name;
        int count;
        std::uint16_t colour;
    };
    // The count goes up, down and up again, and the colour ranges do not overlap, so sprites left
    // over from an earlier composite would show up in the comparison.
    for (Case c : {Case{"many", 120, 0x1000}, Case{"few", 3, 0x4000}, Case{"more", 200, 0x7000}}) {
        SCOPED_TRACE(c.name);
        auto part = Part(std::string(c.name) + ".c16", c.count, c.colour);
        CompressedGallery* parts[] = {part.get()};
        int first[1] = {-1};
        // Declared after the part, the builder is destroyed before it at the end of each round,
        // which leaves the cache empty for the next.
        CreatureGallery builder(1, c.name);
        Gallery* gallery = theSharedGallery().CreateCreatureGallery(WholeBuild(builder, c.name, parts, first));
        ASSERT_NE(gallery, nullptr);
        ASSERT_EQ(gallery->GetCount(), c.count);
        auto* composite = static_cast<CompressedGallery*>(gallery);
        for (int i = 0; i < c.count; ++i)
            EXPECT_TRUE(SameSprite(*composite->GetCompressedBitmap(i), *part->GetCompressedBitmap(i))) << i;
    }
    EXPECT_EQ(theSharedGallery().GetCreatureCount(), 0u);
}

TEST_F(CreatureGalleryTest, SlotSizesFilesAndRefusals) {
    struct Case {
        int templateSizeMB, slotSize;
    };
    // A template size of 0 gives 6 MB; other values are held between 1 and 64 MB, so -3 becomes 1
    // and 100 becomes 64.
    for (Case c : {Case{0, 6 << 20}, Case{1, 1 << 20}, Case{-3, 1 << 20}, Case{100, 64 << 20}}) {
        CreatureGallery gallery(c.templateSizeMB, "size");
        EXPECT_EQ(gallery.GetSlotSize(), c.slotSize) << c.templateSizeMB;
        EXPECT_EQ(std::filesystem::file_size(m_dir / GalleryFile("size")), static_cast<std::uintmax_t>(c.slotSize));
    }
    // A leftover file of the moniker is replaced by a fresh one.
    Put(CREATURE_DATABASE_DIR, "old.creaturegallery", "stale");
    {
        CreatureGallery one(1, "old");
        CreatureGallery two(1, "other");
        // The 5 stale bytes have given way to a full slot of 1048576 bytes.
        EXPECT_EQ(std::filesystem::file_size(m_dir / GalleryFile("old")), 1u << 20);
        EXPECT_TRUE(m_dir.Exists(GalleryFile("other")));
    }
    // Monikers that are not plain names touch no file.
    Put(IMAGES_DIR, "keep.creaturegallery", "keep");
    // The first moniker would lead from the creature directory to the file just written in Images,
    // which is why that file's content is checked afterwards.
    for (const char* moniker : {"../Images/keep", "", "a b", "a/b"})
        EXPECT_THROW(CreatureGallery(1, moniker), CreatureGallery::CreatureGalleryException) << moniker;
    EXPECT_EQ(Get(IMAGES_DIR, "keep.creaturegallery"), "keep");
}

TEST_F(CreatureGalleryTest, ACompositeLargerThanItsSlotEndsWithoutAGallery) {
    // Two sprites of 600x600 visible pixels: about 1.4 MB in a 1 MB slot.
    sw::Image big = sw::Filled(600, 600, 0x1234);
    // Each sprite needs at least 600 * 600 * 2 = 720000 bytes, so one would fit into the 1048576
    // bytes of the slot and the second runs over.
    Put(IMAGES_DIR, "big.c16", sw::MakeC16(1, {big, big}));
    auto part = std::make_unique<CompressedGallery>(FilePath("seed.c16", IMAGES_DIR, false));
    ASSERT_TRUE(part->InitBitmaps(FilePath("big.c16", IMAGES_DIR, false)));
    CompressedGallery* parts[] = {part.get()};
    int first[1];
    CreatureGallery builder(1, "big");
    EXPECT_EQ(theSharedGallery().CreateCreatureGallery(WholeBuild(builder, "big", parts, first)), nullptr);
    // Null alone could also mean that more steps are needed; the Done state tells that the build
    // has ended.
    EXPECT_EQ(builder.GetBuildState(), CreatureGallery::Done);
    EXPECT_EQ(theSharedGallery().GetCreatureCount(), 0u);
}

TEST_F(CreatureGalleryTest, RegisteringASecondGalleryOfTheSamePathDeletesTheFirst) {
    auto part = Part("p.c16", 2, 0x1000);
    CompressedGallery* parts[] = {part.get()};
    int first[1];
    // The monikers differ, so each builder has a file of its own; the clash comes only from the
    // shared composite name.
    CreatureGallery a(1, "a"), b(1, "b");
    for (CreatureGallery* builder : {&a, &b}) {
        ASSERT_NE(theSharedGallery().CreateCreatureGallery(WholeBuild(*builder, "same", parts, first)), nullptr);
        EXPECT_EQ(theSharedGallery().GetCreatureCount(), 1u);
    }
}
