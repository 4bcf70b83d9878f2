// Galleries of the three file kinds: their sprites, their answers past the
// end, the refusal of damaged or wrongly flagged files, in-place pixel
// format conversion, and run-length galleries that load another file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

#include "SpriteTestSupport.h"
#include "common/Catalogue.h"
#include "common/LittleEndian.h"
#include "display/BackgroundGallery.h"
#include "display/CompressedGallery.h"
#include "display/NormalGallery.h"
#include "display/SpriteFileFormat.h"
#include "display/TintManager.h"
#include "platform/PathStatus.h"

namespace sw = sprite_writer;

namespace {

class GalleryTest : public SpriteTest {};

FilePath Images(const std::string& name) { return FilePath(name, IMAGES_DIR, false); }

std::vector<std::uint16_t> Pixels(Bitmap& bitmap) {
    return std::vector<std::uint16_t>(bitmap.GetPixels(), bitmap.GetPixels() + bitmap.GetPixelCount());
}

// The two changes of a run-length gallery's pixels where they lie.
void RemapWithATint(CompressedGallery& gallery) {
    TintManager tint;
    tint.BuildTintTable(200, 90, 128, 140, 100, kPixelFormat565);
    gallery.RemapColours(tint.GetTable());
}
void ConvertTo555(CompressedGallery& gallery) { gallery.ConvertPixelFormat(kPixelFormat555); }

// use refuses the gallery with error 73 naming every one of texts, and
// again when tried a second time.
void ExpectRefusedEachTime(const std::function<void(CompressedGallery&)>& use, CompressedGallery& gallery,
                           std::initializer_list<std::string> texts) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            use(gallery);
            ADD_FAILURE() << "no exception";
        } catch (const Gallery::GalleryException& e) {
            EXPECT_EQ(e.GetNumber(), 73);
            const std::string what = e.what();
            for (const std::string& text : texts)
                EXPECT_NE(what.find(text), std::string::npos) << what;
        }
    }
}

}  // namespace

TEST_F(GalleryTest, PlainGalleryUsesTheSpritesInPlaceAndThrowsPastTheEnd) {
    Put(IMAGES_DIR, "a.s16", sw::MakeS16(1, {sw::Filled(4, 3, 0x1234), sw::Filled(5, 6, 0x4321)}));
    NormalGallery gallery(Images("a.s16"));
    ASSERT_TRUE(gallery.IsValid());
    EXPECT_EQ(gallery.GetCount(), 2);
    EXPECT_EQ(gallery.GetFlags(), 1u);
    EXPECT_EQ(Pixels(*gallery.GetBitmap(1)), std::vector<std::uint16_t>(30, 0x4321));
    EXPECT_EQ(gallery.GetBitmap(0)->GetName(), gallery.GetFullPath());
    EXPECT_EQ(gallery.GetBitmapWidth(2), 4);  // past the end: sprite 0
    EXPECT_EQ(gallery.GetBitmapHeight(-1), 3);
    try {
        gallery.GetBitmap(2);
        FAIL() << "no exception";
    } catch (const Gallery::GalleryException& e) {
        EXPECT_EQ(e.GetNumber(), 379);
        EXPECT_STREQ(e.what(), theCatalogue().Get("gallery_error", 0));
    }
    EXPECT_THROW(gallery.IsPixelTransparent(0, 0, 2), Gallery::GalleryException);
    EXPECT_FALSE(gallery.IsPixelTransparent(0, 0, 1));
    EXPECT_FALSE(gallery.AllBitmapsAtLeast(5, 3));
    EXPECT_TRUE(gallery.AllBitmapsAtLeast(4, 3));

    Put(IMAGES_DIR, "none.s16", sw::MakeS16(1, {}));
    NormalGallery empty(Images("none.s16"));
    EXPECT_TRUE(empty.IsValid());
    EXPECT_TRUE(empty.AllBitmapsAtLeast(3, 3));
    EXPECT_THROW(empty.GetBitmap(0), Gallery::GalleryException);
    EXPECT_EQ(empty.GetBitmapWidth(0), 0);
}

TEST_F(GalleryTest, RunLengthGalleryAnswersForSpriteZeroPastTheEnd) {
    sw::Image image{3, 2, {0, 0xF800, 0x07E0, 0x001F, 0, 0xFFFF}};
    Put(IMAGES_DIR, "a.c16", sw::MakeC16(1, {image, sw::Filled(7, 1, 9)}));
    CompressedGallery gallery(Images("a.c16"));
    EXPECT_EQ(gallery.GetCount(), 2);
    EXPECT_EQ(gallery.GetBitmap(5), gallery.GetBitmap(0));
    EXPECT_EQ(gallery.GetBitmapWidth(2), 3);
    EXPECT_TRUE(gallery.IsPixelTransparent(1, 0, 2));
    EXPECT_TRUE(gallery.IsPixelTransparent(0, 0, 0));
    EXPECT_FALSE(gallery.IsPixelTransparent(1, 0, 0));
    EXPECT_TRUE(gallery.IsPixelTransparent(1, 1, 0));
    EXPECT_FALSE(gallery.AllBitmapsAtLeast(3, 2));

    Put(IMAGES_DIR, "none.c16", sw::MakeC16(1, {}));
    CompressedGallery empty(Images("none.c16"));
    EXPECT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetBitmap(0), nullptr);
    EXPECT_EQ(empty.GetBitmapWidth(3), 0);
    EXPECT_EQ(empty.GetBitmapHeight(0), 0);

    gallery.CloseFile();
    EXPECT_FALSE(gallery.IsValid());
    EXPECT_NE(gallery.GetFullPath(), Images("a.c16").GetFullPath());
}

TEST_F(GalleryTest, TileGalleryReadsItsGridAndTiles) {
    std::vector<sw::Image> tiles;
    for (int i = 0; i < 6; ++i)
        tiles.push_back(sw::Filled(128, 128, static_cast<std::uint16_t>(i + 1)));
    Put(BACKGROUNDS_DIR, "room.blk", sw::MakeBlk(1, 3, 2, tiles));
    BackgroundGallery gallery(FilePath("room.blk", BACKGROUNDS_DIR, false));
    ASSERT_TRUE(gallery.IsValid());
    EXPECT_EQ(gallery.GetWidthInTiles(), 3);
    EXPECT_EQ(gallery.GetHeightInTiles(), 2);
    EXPECT_EQ(gallery.GetBitmap(5)->GetPixels()[128 * 128 - 1], 6);
    EXPECT_TRUE(gallery.AllBitmapsAtLeast(1000, 1000));
}

TEST_F(GalleryTest, DamagedOrWronglyFlaggedFilesAreRefusedWithAMessage) {
    // A plain file: invalid gallery and a message.
    Put(IMAGES_DIR, "cut.s16", sw::MakeS16(1, {sw::Filled(4, 4, 1)}).substr(0, 20));
    EXPECT_FALSE(NormalGallery(Images("cut.s16")).IsValid());
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_NE(m_shown[0].find("NormalGallery::InitBitmaps: The sprite file"), std::string::npos) << m_shown[0];

    Put(IMAGES_DIR, "flagged.s16", sw::MakeS16(3, {sw::Filled(4, 4, 1)}));
    EXPECT_FALSE(NormalGallery(Images("flagged.s16")).IsValid());
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_NE(m_shown[1].find("is marked as compressed but is a plain sprite file"), std::string::npos);

    Put(BACKGROUNDS_DIR, "narrow.blk", sw::MakeBlk(1, 1, 1, {sw::Filled(64, 128, 1)}));
    EXPECT_FALSE(BackgroundGallery(FilePath("narrow.blk", BACKGROUNDS_DIR, false)).IsValid());
    EXPECT_EQ(m_shown.size(), 3u);

    // A run-length file whose headers do not fit: the constructor throws.
    Put(IMAGES_DIR, "cut.c16", sw::MakeC16(1, {sw::Filled(4, 2, 1)}).substr(0, 16));
    try {
        CompressedGallery gallery(Images("cut.c16"));
        FAIL() << "no exception";
    } catch (const Gallery::GalleryException& e) {
        EXPECT_EQ(e.GetNumber(), 73);
        EXPECT_NE(std::string(e.what()).find("CompressedGallery::CompressedGallery"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("the header of sprite 0 runs past the end"), std::string::npos);
    }
    std::string old = sw::MakeC16(1, {sw::Filled(4, 2, 1)});
    old[0] = 1;  // no run-length flag: the old layout
    Put(IMAGES_DIR, "old.c16", old);
    EXPECT_THROW(CompressedGallery(Images("old.c16")), Gallery::GalleryException);
}

// Opening checks the headers; a sprite's lines are checked on its first use,
// whichever way it is reached, and nothing changes before every sprite passed.
TEST_F(GalleryTest, RunLengthSpritesAreCheckedOnFirstUse) {
    const std::string good = sw::MakeC16(1, {sw::Filled(4, 2, 0x1111), sw::Filled(3, 2, 0x2222)});
    const std::size_t secondSpriteHeader = 6 + 8 + 4;
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
        const char* reason;
    };
    const Damage damages[] = {
        {"end tag cut", [](std::string& f) { f.resize(f.size() - 4); }, "line 1 of sprite 1 has no end tag"},
        {"line offset past the end",
         [&](std::string& f) { PutU32(reinterpret_cast<std::uint8_t*>(&f[secondSpriteHeader + 8]), 0x7FFF0000u); },
         "a line offset of sprite 1 lies outside the file"},
        {"run wider than the sprite",
         [&](std::string& f) {
             const std::uint32_t line = GetU32(reinterpret_cast<const std::uint8_t*>(&f[secondSpriteHeader]));
             PutU16(reinterpret_cast<std::uint8_t*>(&f[line]), (4 << 1) | 1);
         },
         "line 0 of sprite 1 has no end tag inside the file or runs that do not cover the sprite's width"},
    };
    using Use = std::function<void(CompressedGallery&)>;
    const std::pair<const char*, Use> uses[] = {
        {"GetBitmap", [](CompressedGallery& g) { g.GetBitmap(1); }},
        {"IsPixelTransparent", [](CompressedGallery& g) { g.IsPixelTransparent(0, 0, 1); }},
        {"RemapColours", RemapWithATint},
        {"ConvertPixelFormat", ConvertTo555},
    };
    for (const Damage& damage : damages) {
        std::string file = good;
        damage.apply(file);
        Put(IMAGES_DIR, "damaged.c16", file);
        for (const auto& [useName, use] : uses) {
            SCOPED_TRACE(std::string(damage.name) + " / " + useName);
            CompressedGallery gallery(Images("damaged.c16"));
            ASSERT_TRUE(gallery.IsValid());
            EXPECT_EQ(gallery.GetBitmapWidth(1), 3);  // sizes come from the checked headers
            const std::uint16_t firstPixel = gallery.GetCompressedBitmap(0)->GetLine(0)[1];
            ExpectRefusedEachTime(use, gallery, {"CompressedGallery::CompressedGallery", damage.reason});
            EXPECT_EQ(gallery.GetCompressedBitmap(0)->GetLine(0)[1], firstPixel);  // nothing remapped or converted
            EXPECT_EQ(gallery.GetFlags(), 3u);                                     // still 565
        }
    }
}

// Tints and conversions change a mapped file's pixels where they lie. A
// line that begins among another line's pixels would read the changed
// pixels as its tags: such a file is refused before anything changes, while
// lines that share all their words are read as before.
TEST_F(GalleryTest, ALineAmongAnotherLinesPixelsIsRefusedBeforePixelsChange) {
    // The last pixel of sprite 0's first line reads as a line of its own: a
    // clear run of 4, then that line's end tag.
    const sw::Image first{4, 2, {0x1111, 0x1111, 0x1111, 0x0008, 0x2222, 0x2222, 0x2222, 0x2222}};
    const std::string good = sw::MakeC16(1, {first, sw::Filled(4, 1, 0x3333)});
    constexpr std::size_t kFirstHeader = 6, kSecondHeader = 6 + 8 + 4;
    auto at = [](std::string& f, std::size_t offset) { return reinterpret_cast<std::uint8_t*>(&f[offset]); };
    const std::uint32_t firstLine = GetU32(reinterpret_cast<const std::uint8_t*>(&good[kFirstHeader]));
    const std::uint32_t lastPixel = firstLine + 2 + 3 * 2;
    struct Layout {
        const char* name;
        std::function<void(std::string&)> apply;
        bool refused;
    };
    const Layout layouts[] = {
        {"as written", [](std::string&) {}, false},
        {"a line sharing all of another's words", [&](std::string& f) { PutU32(at(f, kFirstHeader + 8), firstLine); },
         false},
        {"a line among the pixels of the same sprite",
         [&](std::string& f) { PutU32(at(f, kFirstHeader + 8), lastPixel); }, true},
        {"a line among the pixels of another sprite", [&](std::string& f) { PutU32(at(f, kSecondHeader), lastPixel); },
         true},
    };
    using Change = std::function<void(CompressedGallery&)>;
    const std::pair<const char*, Change> changes[] = {
        {"RemapColours", RemapWithATint},
        {"ConvertPixelFormat", ConvertTo555},
    };
    for (const Layout& layout : layouts) {
        std::string file = good;
        layout.apply(file);
        Put(IMAGES_DIR, "lines.c16", file);
        for (const auto& [changeName, change] : changes) {
            SCOPED_TRACE(std::string(layout.name) + " / " + changeName);
            CompressedGallery gallery(Images("lines.c16"));
            ASSERT_NE(gallery.GetBitmap(1), nullptr);  // every line is read as the file has it
            if (!layout.refused) {
                EXPECT_NO_THROW(change(gallery));
                continue;
            }
            ExpectRefusedEachTime(change, gallery, {"a line of a sprite begins among the pixels of another line"});
            EXPECT_EQ(gallery.GetCompressedBitmap(0)->GetLine(0)[1], 0x1111);  // nothing remapped or converted
            EXPECT_EQ(gallery.GetFlags(), 3u);
        }
    }
}

TEST_F(GalleryTest, ConvertingChangesTheFileInPlaceOnlyTowardTheOtherFormat) {
    std::vector<std::uint16_t> all;
    for (std::uint32_t p = 0; p < 0x8000; p += 7)
        all.push_back(static_cast<std::uint16_t>(p));
    const sw::Image image{static_cast<int>(all.size()), 1, all};
    const std::string original = sw::MakeS16(0, {image});
    Put(IMAGES_DIR, "a.s16", original);
    constexpr std::uint32_t kWritable = GENERIC_READ | GENERIC_WRITE;
    {
        NormalGallery gallery(Images("a.s16"), kWritable);
        EXPECT_FALSE(gallery.ConvertPixelFormat(1));
    }
    EXPECT_EQ(Get(IMAGES_DIR, "a.s16"), original);
    {
        NormalGallery gallery(Images("a.s16"), kWritable);
        EXPECT_TRUE(gallery.ConvertPixelFormat(2));
    }
    const std::string converted = Get(IMAGES_DIR, "a.s16");
    EXPECT_EQ(converted[0], 1);
    EXPECT_EQ(converted.substr(1, 13), original.substr(1, 13));  // the rest of the header stays
    EXPECT_NE(converted, original);
    {
        NormalGallery gallery(Images("a.s16"), kWritable);
        EXPECT_TRUE(gallery.ConvertPixelFormat(1));
    }
    EXPECT_EQ(Get(IMAGES_DIR, "a.s16"), original);

    // Run-length: only the pixel words of coloured runs change.
    const sw::Image sprite{4, 1, {0, 0x4210, 0x7FFF, 0}};
    Put(IMAGES_DIR, "b.c16", sw::MakeC16(0, {sprite}));
    {
        CompressedGallery gallery(Images("b.c16"), kWritable);
        EXPECT_TRUE(gallery.ConvertPixelFormat(2));
    }
    EXPECT_EQ(Get(IMAGES_DIR, "b.c16"), sw::MakeC16(1, {sw::Image{4, 1, {0, 0x8430, 0xFFFF, 0}}}));
}

TEST_F(GalleryTest, ReadOnlyGalleriesAndCopiedSpritesNeverWriteTheFile) {
    const std::string plain = sw::MakeS16(1, {sw::Filled(3, 3, 0x1111)});
    const std::string runs = sw::MakeC16(1, {sw::Filled(3, 3, 0x2222)});
    Put(IMAGES_DIR, "a.s16", plain);
    Put(IMAGES_DIR, "b.c16", runs);
    Put(IMAGES_DIR, "c.c16", runs);
    TintManager tint;
    tint.BuildTintTable(255, 128, 128, 128, 128);
    {
        NormalGallery gallery(Images("a.s16"));
        gallery.RemapColours(tint.GetTable());
        EXPECT_EQ(gallery.GetBitmap(0)->GetPixels()[0], tint.GetTable()[0x1111]);
        CompressedGallery compressed(Images("b.c16"));
        ASSERT_TRUE(compressed.InitBitmaps(Images("c.c16")));
        compressed.RemapColours(tint.GetTable());
        EXPECT_FALSE(compressed.IsPixelTransparent(2, 2, 0));
        EXPECT_TRUE(compressed.InitBitmaps(Images("c.c16")));  // its own path: nothing changes
    }
    EXPECT_EQ(Get(IMAGES_DIR, "a.s16"), plain);
    EXPECT_EQ(Get(IMAGES_DIR, "b.c16"), runs);
    EXPECT_EQ(Get(IMAGES_DIR, "c.c16"), runs);
}

// A run-length gallery loading another file reads its bytes into memory that
// every such load shares: whether the file is taken or refused, the gallery
// keeps none of them, so a later load of a larger file by another gallery
// leaves nothing pointing into freed memory.
TEST_F(GalleryTest, LoadingAnotherFileKeepsNoneOfItsBytes) {
    const std::string good = sw::MakeC16(1, {sw::Filled(3, 3, 0x2222)});
    std::string old = good;
    old[0] = 1;  // no run-length flag: the old layout
    Put(IMAGES_DIR, "base.c16", good);
    Put(IMAGES_DIR, "good.c16", good);
    Put(IMAGES_DIR, "old.c16", old);
    Put(IMAGES_DIR, "cut.c16", good.substr(0, good.size() - 4));
    Put(IMAGES_DIR, "large.c16", sw::MakeC16(1, {sw::Filled(300, 300, 0x3333)}));
    const std::pair<const char*, bool> loads[] = {{"good.c16", true}, {"old.c16", false}, {"cut.c16", false}};
    for (const auto& [name, taken] : loads) {
        SCOPED_TRACE(name);
        CompressedGallery loader(Images("base.c16"));
        EXPECT_EQ(loader.InitBitmaps(Images(name)), taken);
        EXPECT_FALSE(loader.GetMappedFile().IsOpen());
        CompressedGallery other(Images("base.c16"));
        ASSERT_TRUE(other.InitBitmaps(Images("large.c16")));
        EXPECT_EQ(loader.IsValid(), taken);
        EXPECT_EQ(loader.ConvertPixelFormat(kPixelFormat555), taken);
        if (taken)
            EXPECT_EQ(loader.GetFlags(), 2u);  // run-length, 555 now
    }
}

namespace {

// Sets the file's modification time well in the past, as the part files of
// an installed game have, and waits until its status is settled (a copy of a
// file is kept only then), at most a few seconds.
void MakeOld(const std::string& path, std::filesystem::file_time_type when) {
    std::filesystem::last_write_time(path, when);
    platform::FileStamp stamp;
    for (int wait = 0; wait < 300 && platform::GetFileStamp(path, stamp) && !stamp.settled; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::vector<std::uint16_t> SpritePixels(CompressedGallery& gallery, int index) {
    CompressedBitmap* sprite = gallery.GetCompressedBitmap(index);
    const std::uint16_t* line = sprite->GetLine(1);
    return std::vector<std::uint16_t>(line + 1, line + 1 + (line[0] >> 1));  // the second line's coloured run
}

}  // namespace

// Loads of a file that has not changed since an earlier load take its
// sprites as that load read them: what a loader does to its own copy (a tint,
// a format change) reaches no other loader, and the next one still sees the
// file's own pixels.
TEST_F(GalleryTest, LoadsOfAnUnchangedFileEachHaveTheFilesOwnPixels) {
    Put(IMAGES_DIR, "base.c16", sw::MakeC16(1, {sw::Filled(2, 2, 0x1111)}));
    const std::string path =
        Put(IMAGES_DIR, "part.c16", sw::MakeC16(1, {sw::Filled(3, 3, 0x2222), sw::Filled(5, 4, 0x4444)}));
    MakeOld(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    TintManager tint;
    tint.BuildTintTable(255, 128, 128, 128, 128, kPixelFormat565);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CompressedGallery loader(Images("base.c16"));
        ASSERT_TRUE(loader.InitBitmaps(Images("part.c16")));
        ASSERT_EQ(loader.GetCount(), 2);
        EXPECT_EQ(loader.GetBitmapWidth(1), 5);
        EXPECT_EQ(loader.GetBitmapHeight(1), 4);
        EXPECT_EQ(SpritePixels(loader, 0), std::vector<std::uint16_t>(3, 0x2222));
        EXPECT_EQ(SpritePixels(loader, 1), std::vector<std::uint16_t>(5, 0x4444));
        EXPECT_FALSE(loader.GetMappedFile().IsOpen());
        loader.RemapColours(tint.GetTable());
        EXPECT_EQ(SpritePixels(loader, 1), std::vector<std::uint16_t>(5, tint.GetTable()[0x4444]));
        if (round == 1)
            EXPECT_TRUE(loader.ConvertPixelFormat(kPixelFormat555));
    }
}

// A file that changes after a load is read again, however little of its
// status the change leaves different.
TEST_F(GalleryTest, AFileChangedAfterALoadIsReadAgain) {
    namespace fs = std::filesystem;
    const std::string first = sw::MakeC16(1, {sw::Filled(3, 3, 0x2222)});
    const std::string second = sw::MakeC16(1, {sw::Filled(3, 3, 0x3333)});  // the same size
    const std::string larger = sw::MakeC16(1, {sw::Filled(4, 3, 0x5555)});
    const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    Put(IMAGES_DIR, "base.c16", sw::MakeC16(1, {sw::Filled(2, 2, 0x1111)}));
    struct Change {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::vector<std::uint16_t> expected;  // the second line's run after the change
        bool taken = true;
    };
    const Change changes[] = {
        {"rewritten, the same size and time",
         [&](const std::string& path) {
             Put(IMAGES_DIR, "part.c16", second);
             MakeOld(path, old);
         },
         std::vector<std::uint16_t>(3, 0x3333)},
        {"rewritten larger, the same time",
         [&](const std::string& path) {
             Put(IMAGES_DIR, "part.c16", larger);
             MakeOld(path, old);
         },
         std::vector<std::uint16_t>(4, 0x5555)},
        {"replaced by another file of the same size and time",
         [&](const std::string& path) {
             const std::string other = Put(IMAGES_DIR, "other.c16", second);
             MakeOld(other, old);
             fs::rename(other, path);
         },
         std::vector<std::uint16_t>(3, 0x3333)},
        {"cut short",
         [&](const std::string& path) {
             Put(IMAGES_DIR, "part.c16", first.substr(0, first.size() - 4));
             MakeOld(path, old);
         },
         {},
         false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string path = Put(IMAGES_DIR, "part.c16", first);
        MakeOld(path, old);
        {
            CompressedGallery loader(Images("base.c16"));
            ASSERT_TRUE(loader.InitBitmaps(Images("part.c16")));
            EXPECT_EQ(SpritePixels(loader, 0), std::vector<std::uint16_t>(3, 0x2222));
        }
        change.make(path);
        CompressedGallery loader(Images("base.c16"));
        ASSERT_EQ(loader.InitBitmaps(Images("part.c16")), change.taken);
        if (change.taken)
            EXPECT_EQ(SpritePixels(loader, 0), change.expected);
        else
            EXPECT_FALSE(loader.IsValid());
    }
}
