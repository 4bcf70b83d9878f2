// The gallery cache: sharing with reference counts, the run-length file
// preferred to a plain one, lower-case keys, conversion on opening, cloned
// copies, creature galleries' registration, backgrounds and leftover files.
#include <gtest/gtest.h>

#include <sstream>

#include "SpriteTestSupport.h"
#include "common/OmbrelianArchive.h"
#include "display/ClonedGallery.h"
#include "display/CompressedGallery.h"
#include "display/NormalGallery.h"
#include "display/SpriteFileFormat.h"
#include "support/ArchiveBytes.h"

namespace sw = sprite_writer;

namespace {

// The cache is one program-wide object, held here by reference. The inherited m_shown gathers the
// messages shown to the user, so its size after a call tells whether that call reported a problem.
class SharedGalleryTest : public SpriteTest {
protected:
    SharedGallery& cache = theSharedGallery();
};

FilePath SharedImages(const std::string& name) { return FilePath(name, IMAGES_DIR); }

// Copied out, so that sprites compare by length and content together.
std::vector<std::uint16_t> Pixels(Bitmap* bitmap) {
    return std::vector<std::uint16_t>(bitmap->GetPixels(), bitmap->GetPixels() + bitmap->GetPixelCount());
}

// Ten 3x3 sprites, sprite i filled with 0x0400 + i (555).
std::string TenSprites555() {
    // Each sprite has its own colour, so a copied range shows which sprites it took: 0x0402 can
    // only come from sprite 2.
    std::vector<sw::Image> images;
    for (int i = 0; i < 10; ++i)
        images.push_back(sw::Filled(3, 3, static_cast<std::uint16_t>(0x0400 + i)));
    return sw::MakeS16(0, images);
}

}  // namespace

// Names differing only in case give the same gallery, and each CreateGallery adds a holder that
// needs its own ReleaseGallery. After the first of two releases the gallery is still shared; after
// the second it has left the cache, and the pointer must not be used again.
TEST_F(SharedGalleryTest, OneFileOneGalleryCountedByItsHolders) {
    Put(IMAGES_DIR, "a.s16", sw::MakeS16(1, {sw::Filled(4, 4, 1)}));
    Gallery* first = cache.CreateGallery(SharedImages("a.s16"));
    ASSERT_NE(first, nullptr);
    Gallery* second = cache.CreateGallery(SharedImages("A.s16"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_TRUE(cache.ReleaseGallery(first));
    EXPECT_EQ(cache.GetSharedCount(), 1u);
    EXPECT_TRUE(cache.ReleaseGallery(first));
    EXPECT_EQ(cache.GetSharedCount(), 0u);

    Gallery* stranger = cache.CreateClonedGallery(SharedImages("a.s16"), 0, 0);
    ASSERT_NE(stranger, nullptr);
    ASSERT_TRUE(cache.ReleaseGallery(stranger));
    // Made on the stack and unknown to the cache, which must answer false and leave it alone:
    // deleting it would be an error.
    NormalGallery unknown(FilePath("a.s16", IMAGES_DIR));
    EXPECT_FALSE(cache.ReleaseGallery(&unknown));
    EXPECT_TRUE(m_shown.empty());
}

// The widths tell the files apart: 4 for the plain one, 5 for the run-length one. Three requests,
// differing in extension and case, reach the same gallery, so its count is 3 and it is still in
// use after one release.
TEST_F(SharedGalleryTest, TheRunLengthFileIsPreferredAndKeysIgnoreCase) {
    Put(IMAGES_DIR, "a.s16", sw::MakeS16(1, {sw::Filled(4, 4, 1)}));
    Put(IMAGES_DIR, "a.c16", sw::MakeC16(1, {sw::Filled(5, 5, 2)}));
    // Both files exist, but in use means open in the cache.
    EXPECT_FALSE(cache.IsGalleryInUse(SharedImages("a.s16")));
    Gallery* gallery = cache.CreateGallery(SharedImages("a.s16"));
    ASSERT_NE(gallery, nullptr);
    EXPECT_STREQ(gallery->GetClassName(), "CompressedGallery");
    EXPECT_EQ(gallery->GetBitmapWidth(0), 5);
    EXPECT_EQ(cache.CreateGallery(SharedImages("A.C16")), gallery);
    EXPECT_EQ(cache.CreateGallery(SharedImages("a.S16")), gallery);  // the open run-length gallery
    EXPECT_EQ(gallery->GetReferenceCount(), 3);
    EXPECT_TRUE(cache.ReleaseGallery(gallery));
    EXPECT_TRUE(cache.IsGalleryInUse(SharedImages("a.s16")));
    EXPECT_TRUE(cache.IsGalleryInUse(SharedImages("A.S16")));
    EXPECT_FALSE(cache.IsGalleryInUse(SharedImages("b.s16")));
}

// Once a file's gallery is open the cache answers from its keys alone: the
// file may even be gone, and another directory's file of the same name is
// another gallery.
TEST_F(SharedGalleryTest, AnOpenGalleryIsFoundAgainWithoutItsFile) {
    const std::string file = Put(IMAGES_DIR, "a.s16", sw::MakeS16(1, {sw::Filled(4, 4, 1)}));
    Put(BACKGROUNDS_DIR, "a.s16", sw::MakeS16(1, {sw::Filled(6, 6, 1)}));
    Gallery* gallery = cache.CreateGallery(SharedImages("a.s16"));
    ASSERT_NE(gallery, nullptr);
    // From here on only the cache's keys can answer for this name; a lookup that needed the disk
    // would fail.
    std::filesystem::remove(file);
    EXPECT_EQ(cache.CreateGallery(SharedImages("A.s16")), gallery);
    EXPECT_EQ(gallery->GetReferenceCount(), 2);
    Gallery* other = cache.CreateGallery(FilePath("a.s16", BACKGROUNDS_DIR));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, gallery);
    EXPECT_EQ(other->GetBitmapWidth(0), 6);
    EXPECT_EQ(cache.CreateGallery(SharedImages("b.s16")), nullptr);  // nothing open, nothing on the disk
    // One a.s16 from each of the two directories; the failed request left no entry.
    EXPECT_EQ(cache.GetSharedCount(), 2u);
}

TEST_F(SharedGalleryTest, AFileIsBroughtToTheDisplaysFormatBeforeItIsOpened) {
    // 0x4210 has 16 in each 5-bit channel. Green has 6 bits in 565, where 16 becomes 33, its top
    // bit repeated at the bottom, which gives 0x8430; shifting alone would give 32 and 0x8410.
    Put(IMAGES_DIR, "a.s16", sw::MakeS16(0, {sw::Filled(3, 3, 0x4210)}));
    Gallery* gallery = cache.CreateGallery(SharedImages("a.s16"));
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->GetFlags(), 1u);
    EXPECT_EQ(Pixels(gallery->GetBitmap(0)), std::vector<std::uint16_t>(9, 0x8430));
    // The file on the disk is rewritten too, and the temporary file is not left behind.
    EXPECT_EQ(Get(IMAGES_DIR, "a.s16"), sw::MakeS16(1, {sw::Filled(3, 3, 0x8430)}));
    EXPECT_FALSE(m_dir.Exists("Images/a.s16.tmp.s16"));
}

TEST_F(SharedGalleryTest, ProblemsAreReportedAndAnswerNull) {
    // Width 2 is under the limit, though height 5 is not. The message is only a warning: the
    // gallery stays open through the test and is the one counted below.
    Put(IMAGES_DIR, "small.s16", sw::MakeS16(1, {sw::Filled(2, 5, 1)}));
    EXPECT_NE(cache.CreateGallery(SharedImages("small.s16")), nullptr);  // still made
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_NE(m_shown[0].find("smaller than 3 by 3 pixels"), std::string::npos) << m_shown[0];

    EXPECT_EQ(cache.CreateGallery(SharedImages("noextension")), nullptr);
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_NE(m_shown[1].find("has no extension"), std::string::npos);

    Put(IMAGES_DIR, "a.txt", "hello");
    EXPECT_EQ(cache.CreateGallery(SharedImages("a.txt")), nullptr);
    EXPECT_EQ(m_shown.size(), 2u);  // another kind: no message

    EXPECT_EQ(cache.CreateGallery(SharedImages("missing.s16")), nullptr);  // the file error is shown
    EXPECT_EQ(m_shown.size(), 3u);

    // 20 bytes end inside the headers, so opening fails with a message, and the file must stay as
    // it was.
    Put(IMAGES_DIR, "cut.c16", sw::MakeC16(1, {sw::Filled(4, 4, 1)}).substr(0, 20));
    const std::string cutBefore = Get(IMAGES_DIR, "cut.c16");
    EXPECT_EQ(cache.CreateGallery(SharedImages("cut.c16")), nullptr);
    EXPECT_EQ(m_shown.size(), 4u);
    EXPECT_EQ(Get(IMAGES_DIR, "cut.c16"), cutBefore);
    EXPECT_EQ(cache.GetSharedCount(), 1u);

    // Headers whole, lines cut: the gallery is made and its sprite refused
    // when first used.
    Put(IMAGES_DIR, "lines.c16", sw::MakeC16(1, {sw::Filled(4, 4, 1)}).substr(0, 30));
    // Opening gives no message, since the headers are whole; GetBitmap throws when it comes to the
    // cut lines.
    Gallery* lines = cache.CreateGallery(SharedImages("lines.c16"));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(m_shown.size(), 4u);
    EXPECT_THROW(lines->GetBitmap(0), Gallery::GalleryException);
    cache.ReleaseGallery(lines);
}

// Only the file's own name carries its extension: a file without one is
// refused as such however its folders are named, even when a folder's name
// reads like a sprite file's.
TEST_F(SharedGalleryTest, AFileWithoutExtensionIsRefusedWhateverItsFolderIsCalled) {
    const std::string bytes = sw::MakeS16(1, {sw::Filled(4, 4, 1)});
    for (const std::string folder : {"plain", "dotted.d", "images.s16", "images.c16"}) {
        SCOPED_TRACE(folder);
        m_shown.clear();
        const std::string relative = folder + "/sprite";
        m_dir.Write(relative, bytes);
        const FilePath path(m_dir / relative, -1);

        EXPECT_EQ(SpriteFileKindOf(path.GetFullPath()), SpriteFileKind::Unknown);
        EXPECT_EQ(cache.CreateGallery(path), nullptr);
        EXPECT_EQ(cache.CreateClonedGallery(path, 0, 0), nullptr);
        EXPECT_FALSE(cache.ConvertGallery(path, kPixelFormat555));
        // Constructed directly, a cloned gallery throws without showing a message, so the three
        // messages come from the three cache calls above.
        EXPECT_THROW(ClonedGallery(path, 0, 0), Gallery::GalleryException);
        ASSERT_EQ(m_shown.size(), 3u);
        EXPECT_NE(m_shown[0].find("has no extension."), std::string::npos) << m_shown[0];
        EXPECT_NE(m_shown[1].find("has no extension."), std::string::npos) << m_shown[1];
        EXPECT_NE(m_shown[2].find("has no extension, so it cannot be converted"), std::string::npos) << m_shown[2];
        EXPECT_EQ(m_dir.Read(relative), bytes);
        EXPECT_EQ(cache.GetSharedCount(), 0u);
        EXPECT_EQ(cache.GetClonedCount(), 0u);
    }
}

TEST_F(SharedGalleryTest, ClonedGalleriesCopyARangeInTheDisplaysFormat) {
    Put(IMAGES_DIR, "ten.s16", TenSprites555());
    // The numbers are the first sprite and the count: 2, 3 copies sprites 2, 3 and 4, filled with
    // 0x0402 to 0x0404 before conversion.
    Gallery* range = cache.CreateClonedGallery(SharedImages("ten.s16"), 2, 3);
    ASSERT_NE(range, nullptr);
    EXPECT_STREQ(range->GetClassName(), "ClonedGallery");
    ASSERT_EQ(range->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pixels(range->GetBitmap(i)),
                  std::vector<std::uint16_t>(9, ConvertPixel(static_cast<std::uint16_t>(0x0402 + i), 1, 2)));
    EXPECT_EQ(range->GetFlags(), 1u);
    // The gallery already has this format, so the answer is false.
    EXPECT_FALSE(range->ConvertPixelFormat(1));
    EXPECT_EQ(Get(IMAGES_DIR, "ten.s16"), TenSprites555());  // the file is not converted

    Gallery* all = cache.CreateClonedGallery(SharedImages("ten.s16"), 0, 0);
    // From 8 on, only sprites 8 and 9 exist. The gallery still has the 4 asked for, and index 2,
    // the first past the end, is empty with width 0. The 0, 0 above takes the whole file.
    Gallery* pastEnd = cache.CreateClonedGallery(SharedImages("ten.s16"), 8, 4);
    ASSERT_NE(all, nullptr);
    ASSERT_NE(pastEnd, nullptr);
    EXPECT_EQ(all->GetCount(), 10);
    EXPECT_EQ(pastEnd->GetCount(), 4);
    EXPECT_EQ(pastEnd->GetBitmap(2)->GetWidth(), 0);
    // Cloned galleries are not shared: three requests for one file make three, and releasing one
    // leaves the others whole.
    EXPECT_EQ(cache.GetClonedCount(), 3u);
    EXPECT_TRUE(cache.ReleaseGallery(all));
    EXPECT_EQ(pastEnd->GetCount(), 4);
    EXPECT_EQ(cache.GetClonedCount(), 2u);

    // From a run-length file: plain owned pixels, 0 where the runs skipped.
    Put(IMAGES_DIR, "r.c16", sw::MakeC16(1, {sw::Image{3, 1, {0, 0x1234, 0}}}));
    Gallery* runs = cache.CreateClonedGallery(SharedImages("r.c16"), 0, 0);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(Pixels(runs->GetBitmap(0)), (std::vector<std::uint16_t>{0, 0x1234, 0}));
    EXPECT_TRUE(runs->GetBitmap(0)->OwnsPixels());
    EXPECT_EQ(runs->GetFlags() & 2u, 0u);
}

TEST_F(SharedGalleryTest, AClonedGalleryReadUnderTheOtherFormatIsConverted) {
    // 0x0020 is green 1 of 63. Halved for 555 it would be 0, the value of a skipped pixel, so it
    // becomes 0x0421, 1 in each channel, while a real 0 stays 0.
    Put(IMAGES_DIR, "a.s16", sw::MakeS16(1, {sw::Image{2, 1, {0x0020, 0}}}));
    Gallery* cloned = cache.CreateClonedGallery(SharedImages("a.s16"), 0, 0);
    ASSERT_NE(cloned, nullptr);
    const std::string bytes = archive_bytes::SavedObject(*cloned);
    // The bytes were saved as 565. The display changes to 555 before they are read, so loading has
    // to convert.
    Use555(true);
    // The cache deletes this gallery in ReleaseGallery; a unique_ptr still holding it would delete
    // it a second time.
    ClonedGallery* gallery = archive_bytes::LoadedObject<ClonedGallery>(bytes).release();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(Pixels(gallery->GetBitmap(0)), (std::vector<std::uint16_t>{0x0421, 0}));
    EXPECT_EQ(gallery->GetFlags() & 1u, 0u);
    EXPECT_EQ(cache.GetClonedCount(), 2u);  // registered: its holder's release deletes it
    EXPECT_TRUE(cache.ReleaseGallery(gallery));
}

TEST_F(SharedGalleryTest, BackgroundsArePreloadedAndLeftoverCreatureFilesDeleted) {
    Put(BACKGROUNDS_DIR, "room.blk", sw::MakeBlk(1, 1, 1, {sw::Filled(128, 128, 3)}));
    Put(BACKGROUNDS_DIR, "notes.txt", "not a sprite file");
    cache.PreloadBackgrounds();
    // Only the .blk file counts; the text file is passed over without a message.
    EXPECT_EQ(cache.GetSharedCount(), 1u);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_FALSE(cache.IsGalleryInUse(FilePath("room.blk", BACKGROUNDS_DIR)));  // tiles are never reported

    Put(CREATURE_DATABASE_DIR, "abc.creaturegallery", "x");
    // The ending is matched by exact case, so this file survives.
    Put(CREATURE_DATABASE_DIR, "def.CreatureGallery", "x");
    cache.DeleteCreatureGalleryFiles();
    EXPECT_FALSE(m_dir.Exists("Creature Database/abc.creaturegallery"));
    EXPECT_TRUE(m_dir.Exists("Creature Database/def.CreatureGallery"));
}
