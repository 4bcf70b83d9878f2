// Cloned images and what they carry: sprite fonts and text drawn into the
// current sprite of the copy, lines and clearing, the copy's archive form,
// images with an embedded remote camera (moves, planes, archive), and
// photographs taken on a 555 display.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "common/OmbrelianArchive.h"
#include "display/Bitmap.h"
#include "display/ClonedEntityImage.h"
#include "display/ClonedSpriteDrawable.h"
#include "display/EntityImageWithEmbeddedCamera.h"
#include "display/Gallery.h"
#include "display/MainCamera.h"
#include "display/RemoteCamera.h"
#include "tests/display/CameraTestSupport.h"
#include "support/ArchiveBytes.h"

namespace {

using sprite_writer::Filled;
using sprite_writer::Image;

// The four values differ from one another and from 0, so each pixel of the target tells which
// glyph it came from, and a drawn space can be told from an untouched pixel.
constexpr std::uint16_t kSpace = 0x1111, kBang = 0x2222, kQuote = 0x3333, kHash = 0x4444;
constexpr int kTargetWidth = 20, kTargetHeight = 10;

// Writes object and reads it back as a new object of its class.
template <class T>
std::unique_ptr<T> RoundTrip(const PersistantObject& object) {
    return archive_bytes::LoadedObject<T>(archive_bytes::SavedObject(object));
}

// Each test gets a fresh target image and font on top of a running main camera. The fonts and the
// main camera are reached globally and outlive a test, which is why SetUp and TearDown both take
// care of them.
class ClonedImages : public ::testing::Test {
protected:
    void SetUp() override {
        // Fonts live in a table shared by all images. Emptying it first means that the index
        // loaded below comes from this test's own font file.
        ClonedSpriteDrawable::ClearFonts();
        cameratest::WriteBackground(fixture, "Wide", 8, 6);
        // Glyphs of the characters 32 to 35: the space 4 x 6, "!" 3 x 6,
        // '"' 5 x 6 and "#" 2 x 9, taller than the space.
        fixture.Write("Images", "font.s16",
                      sprite_writer::MakeS16(
                          1, {Filled(4, 6, kSpace), Filled(3, 6, kBang), Filled(5, 6, kQuote), Filled(2, 9, kHash)}));
        // The first sprite starts fully transparent, so whatever is found in it was drawn by the
        // test. The second is filled with a visible value, so that clearing it can be noticed.
        fixture.Write("Images", "target.s16",
                      sprite_writer::MakeS16(1, {Filled(kTargetWidth, kTargetHeight, 0), Filled(4, 4, 0x0F0F)}));
        // The background written above must exist before the camera is created with it. The
        // assertion keeps the image and the font from being set up without a main camera.
        ASSERT_TRUE(theMainCamera().Create(0, 0, false, fixture.Window(), "Wide"));
        theMainCamera().EnableRendering();
        image = std::make_unique<ClonedEntityImage>(FilePath("target.s16", IMAGES_DIR), 5, 0, 0, 0, 2, 0);
        font = ClonedEntityImage::LoadFont("font");
    }
    // The image goes first, while the font table and the main camera it was used with are still
    // there; the camera is shut down last.
    void TearDown() override {
        image.reset();
        ClonedSpriteDrawable::ClearFonts();
        theMainCamera().ShutDown();
    }
    // Reads sprite 0 whatever the current pose is. The pixels lie row by row, so (x, y) is at y *
    // width + x; the caller must stay within 20 x 10, as nothing is checked here.
    std::uint16_t At(int x, int y) {
        const Bitmap* bitmap = image->GetGallery()->GetBitmap(0);
        return bitmap->GetPixels()[y * bitmap->GetWidth() + x];
    }
    // The target's rows as text: "." transparent, else the glyph's letter.
    std::string Row(int y) {
        std::string row;
        for (int x = 0; x < kTargetWidth; ++x) {
            const std::uint16_t p = At(x, y);
            // A pixel that is neither transparent nor from a known glyph shows as "?", so a stray
            // value fails the comparison instead of passing for a blank.
            row += p == 0 ? '.' : p == kSpace ? 's' : p == kBang ? '!' : p == kQuote ? 'q' : p == kHash ? '#' : '?';
        }
        return row;
    }

    displaytest::DisplayFixture fixture;
    std::unique_ptr<ClonedEntityImage> image;
    int font = -1;
};

TEST_F(ClonedImages, FontsAreFoundByExactNameOnce) {
    EXPECT_EQ(ClonedEntityImage::LoadFont("font"), font);
    // The lookup compares the names exactly: "FONT" gets an index of its own, and asking for it
    // again returns that same index without adding an entry.
    const int other = ClonedEntityImage::LoadFont("FONT");
    EXPECT_NE(other, font) << "names differ in case: two entries";
    EXPECT_EQ(ClonedEntityImage::LoadFont("FONT"), other);
    EXPECT_NE(ClonedSpriteDrawable::GetFont(font), nullptr);

    // Names that are no font file, or no plain name, give entries without a
    // gallery; they draw nothing and measure nothing.
    for (const char* name : {"missing", "../Images/font", "/font", ""}) {
        const int index = ClonedEntityImage::LoadFont(name);
        EXPECT_EQ(ClonedSpriteDrawable::GetFont(index), nullptr) << name;
        image->DrawText(0, 0, "!!", index);
        // Starting from -1 shows that MeasureText really writes 0 for an entry without a gallery
        // and does not just leave the values alone.
        int width = -1, height = -1;
        image->MeasureText("!!", index, width, height);
        EXPECT_EQ(width, 0) << name;
        EXPECT_EQ(height, 0) << name;
    }
    EXPECT_EQ(Row(0), "....................");
}

TEST_F(ClonedImages, TextIsCopiedGlyphByGlyphAndStopsBeforeAnEdge) {
    struct Case {
        int x, y;
        std::string text;
        std::vector<std::string> rows;  // rows 0, 3 and 9 of the target
    };
    // In the first case the widths 3 + 5 + 4 + 3 fill columns 0 to 14. A glyph may end exactly at
    // the bottom: "#" at y 1 covers rows 1 to 9, while at y 2 it would need 2 + 9 = 11 of 10 rows.
    // The space's check is stricter: 4 + 6 = 10 already draws nothing, and 3 + 6 = 9 draws.
    const Case cases[] = {
        // Glyphs side by side; a tab and a newline are skipped without
        // advancing.
        {0, 0, "!\t\"\n !", {"!!!qqqqqssss!!!.....", "!!!qqqqqssss!!!.....", "...................."}},
        // The third "!" would end at 21: it and all after it are left out.
        {15, 0, "!!!", {"...............!!!..", "...............!!!..", "...................."}},
        // y + the space's height reaching the bottom row: nothing at all.
        {0, 4, "!", {"....................", "....................", "...................."}},
        {0, 3, "!", {"....................", "!!!.................", "...................."}},
        // The tall "#" would cross the bottom: the text stops there.
        {0, 2, "!#!", {"....................", "!!!.................", "...................."}},
        {0, 1, "!#!", {"....................", "!!!##!!!............", "...##..............."}},
        // Negative positions draw nothing.
        {-1, 0, "!", {"....................", "....................", "...................."}},
        {0, -1, "!", {"....................", "....................", "...................."}},
    };
    for (const Case& c : cases) {
        // All the cases draw into the same sprite, so the text of the one before has to be wiped
        // first.
        image->ClearBitmap();
        image->DrawText(c.x, c.y, c.text, font);
        const std::vector<std::string> rows = {Row(0), Row(3), Row(9)};
        EXPECT_EQ(rows, c.rows) << c.x << ", " << c.y << " \"" << c.text << "\"";
    }
}

TEST_F(ClonedImages, MeasuringSumsWidthsAndTakesTheTallestGlyph) {
    int width = 0, height = 0;
    // The tab adds nothing to the width, just as it does not advance when drawn. The height comes
    // from "#", the one glyph taller than 6.
    image->MeasureText("! \"#\t", font, width, height);
    EXPECT_EQ(width, 3 + 4 + 5 + 2);
    EXPECT_EQ(height, 9);
    // The variables still hold 14 and 9, so the zeros expected for an empty text must have been
    // written by this call.
    image->MeasureText("", font, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(ClonedImages, LinesAndClearingWorkOnTheCurrentSprite) {
    // Both end points are drawn, columns 0 and 19. Full red in a 565 pixel is 31 << 11 = 0xF800.
    image->DrawLineInBitmap(0, 2, 19, 2, 255, 0, 0);
    EXPECT_EQ(At(0, 2), 0xF800);
    EXPECT_EQ(At(19, 2), 0xF800);
    EXPECT_EQ(At(0, 3), 0);
    // The pose selects the sprite that ClearBitmap works on. Sprite 1 was filled with 0x0F0F, so a
    // 0 in it proves the clearing, while At still looks at sprite 0.
    image->SetPose(1);
    image->ClearBitmap();
    EXPECT_EQ(image->GetGallery()->GetBitmap(1)->GetPixels()[0], 0) << "the current sprite is cleared";
    EXPECT_EQ(At(0, 2), 0xF800) << "the other sprite keeps its line";
}

TEST_F(ClonedImages, TheCopyIsArchivedWithItsPixelsAndLinkedWhenRead) {
    image->DrawText(0, 0, "!\"", font);
    // Unlinked before writing, so that being linked after reading must come from the reading
    // itself.
    image->Unlink();
    std::unique_ptr<ClonedEntityImage> copy = RoundTrip<ClonedEntityImage>(*image);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsLinked()) << "linked whatever its state when written";
    EXPECT_TRUE(theSharedDrawList().Contains(copy->GetDrawable()));
    // With a shared gallery the pixel comparison below would compare the sprite with itself and
    // prove nothing.
    ASSERT_NE(copy->GetGallery(), image->GetGallery());
    const Bitmap* read = copy->GetGallery()->GetBitmap(0);
    const Bitmap* written = image->GetGallery()->GetBitmap(0);
    ASSERT_EQ(read->GetWidth(), kTargetWidth);
    EXPECT_TRUE(std::equal(read->GetPixels(), read->GetPixels() + kTargetWidth * kTargetHeight, written->GetPixels()));
    EXPECT_EQ(copy->GetPlane(), 5);
    // The archived text fills columns 0 to 7, 3 for "!" and 5 for the quote, so the new glyph
    // starts on the first free column, 8.
    copy->DrawText(8, 0, "!", font);
    EXPECT_EQ(copy->GetGallery()->GetBitmap(0)->GetPixels()[8], kBang) << "the copy read back takes text";
}

// A file that cannot be read as sprites makes no copy.
TEST_F(ClonedImages, NoCopyMeansAnExceptionOrTheOldCopyKept) {
    // The length is passed because the bytes contain zeros; without it the string would end at the
    // first one.
    fixture.Write("Images", "bad.s16", std::string("\x01\x00\x00\x00\x05\x00", 6));
    EXPECT_THROW(ClonedEntityImage(FilePath("bad.s16", IMAGES_DIR), 1, 0, 0, 0, 1, 0),
                 EntityImage::EntityImageException);
    image->DrawText(0, 0, "!", font);
    // Keeps the address, so that the check after the refused SetGallery shows the very same
    // gallery still in use and not an equal one made anew.
    Gallery* held = image->GetGallery();
    EXPECT_FALSE(image->SetGallery(FilePath("bad.s16", IMAGES_DIR), 0, 1, true));
    EXPECT_EQ(image->GetGallery(), held);
    EXPECT_EQ(Row(0), "!!!.................") << "the old copy and its text stay";
}

// The images are locals of the tests, so they and their embedded cameras are destroyed before
// TearDown shuts the main camera down.
class EmbeddedCameras : public ::testing::Test {
protected:
    void SetUp() override {
        cameratest::WriteBackground(fixture, "Wide", 8, 6);
        fixture.Write("Images", "frame.s16", sprite_writer::MakeS16(1, {Filled(120, 90, 0x0F0F)}));
        ASSERT_TRUE(theMainCamera().Create(0, 0, false, fixture.Window(), "Wide"));
        theMainCamera().EnableRendering();
    }
    void TearDown() override { theMainCamera().ShutDown(); }
    // The image stands at (100, 200) on plane 20. Its camera sees 200 x 150 of the world and shows
    // it in an area of 100 x 75, so view and bounds share a corner but differ in size.
    std::unique_ptr<EntityImageWithEmbeddedCamera> Make() {
        return std::make_unique<EntityImageWithEmbeddedCamera>(FilePath("frame.s16", IMAGES_DIR), 0, 20, 100, 200, 0, 0,
                                                               200, 150, 100, 75);
    }

    displaytest::DisplayFixture fixture;
};

TEST_F(EmbeddedCameras, TheCameraLooksFromTheImageAndIsDrawnOnePlaneBehind) {
    auto image = Make();
    RemoteCamera* camera = image->GetCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(theMainCamera().GetRemoteCameras().size(), 1u);
    IntRect view;
    EXPECT_EQ(camera->GetViewArea(view), IntRect(100, 200, 300, 350));
    EXPECT_EQ(camera->GetBounds(), IntRect(100, 200, 200, 275));
    // Building the image puts the camera on 20 - 1 = 19, but a later SetPlane hands its value on
    // unchanged.
    EXPECT_EQ(camera->GetPlane(), 19);
    image->SetPlane(30);
    EXPECT_EQ(camera->GetPlane(), 30) << "the same plane, not one below";
    image.reset();
    EXPECT_TRUE(theMainCamera().GetRemoteCameras().empty()) << "the camera goes with its image";
}

TEST_F(EmbeddedCameras, ACameraThatCannotBeMadeIsShownAndRefusesTheImage) {
    // Empties the list of shown messages, so that the single entry expected below comes from the
    // failed construction.
    fixture.shown.clear();
    platform::SurfaceFaults::FailCreations(1);
    EXPECT_THROW(Make(), EntityImage::EntityImageException);
    ASSERT_EQ(fixture.shown.size(), 1u) << "the camera's reason";
    EXPECT_NE(fixture.shown[0].find("EntityImageWithEmbeddedCamera::EntityImageWithEmbeddedCamera"), std::string::npos)
        << fixture.shown[0];
    EXPECT_TRUE(theMainCamera().GetRemoteCameras().empty());
}

TEST_F(EmbeddedCameras, MoveByLeavesThePictureAndMoveToTakesIt) {
    auto image = Make();
    RemoteCamera* camera = image->GetCamera();
    // The image goes to (110, 220) while its camera's bounds stay at (100, 200). MoveTo and
    // SetPosition put the bounds at the new position and keep their size: 300 + 100 = 400 and 40 +
    // 75 = 115.
    image->MoveBy(10, 20);
    EXPECT_EQ(image->GetPosition(), IntPoint(110, 220));
    EXPECT_EQ(camera->GetBounds(), IntRect(100, 200, 200, 275)) << "left behind";
    image->MoveTo(300, 40);
    EXPECT_EQ(camera->GetBounds(), IntRect(300, 40, 400, 115)) << "taken along";
    image->SetPosition(5, 6);
    EXPECT_EQ(camera->GetBounds(), IntRect(5, 6, 105, 81));
    IntRect view;
    EXPECT_EQ(camera->GetViewArea(view), IntRect(100, 200, 300, 350)) << "the view stays where it looks";
}

TEST_F(EmbeddedCameras, AnImageReadBackPutsItsCameraIntoTheDrawList) {
    auto image = Make();
    std::unique_ptr<EntityImageWithEmbeddedCamera> copy = RoundTrip<EntityImageWithEmbeddedCamera>(*image);
    ASSERT_NE(copy, nullptr);
    RemoteCamera* camera = copy->GetCamera();
    ASSERT_NE(camera, nullptr);
    // The copy must own a second camera. Were it the first image's, the checks below would pass
    // without anything having been read.
    ASSERT_NE(camera, image->GetCamera());
    EXPECT_TRUE(theSharedDrawList().Contains(camera));
    EXPECT_EQ(camera->GetAreaWidth(), 100);
    EXPECT_EQ(camera->GetPlane(), 19);
    IntRect view;
    EXPECT_EQ(camera->GetViewArea(view), IntRect(100, 200, 300, 350));
    copy.reset();
    // The image has deleted its camera by now, so the pointer is good as an address to look up and
    // must not be followed.
    EXPECT_FALSE(theSharedDrawList().Contains(camera)) << "deleted with its image";
}

// The 555 form of a 565 pixel: green loses its lowest bit, and a visible
// pixel never becomes 0.
std::uint16_t To555(std::uint16_t p) {
    // Red moves down one bit, green drops its lowest bit and blue stays: 0xF800 becomes 0x7C00. A
    // pixel of 0x0020 has just that lowest green bit and would turn into 0, which means
    // transparent, so it becomes 0x0421, the lowest step of each colour.
    const std::uint16_t q = static_cast<std::uint16_t>(((p >> 11) & 0x1F) << 10 | ((p >> 6) & 0x1F) << 5 | (p & 0x1F));
    return q == 0 && p != 0 ? 0x0421 : q;
}

TEST(Photographs555, ASnapshotOnA555DisplayIsFlagged0AndHolds555Pixels) {
    displaytest::DisplayFixture fixture;
    // Set before the main camera is created, so that its display comes up as 555; this is why the
    // test does its own setup and does not use a fixture class.
    setenv("OMB_DISPLAY_FORMAT", "555", 1);
    cameratest::WriteBackground(fixture, "Wide", 8, 6);
    MainCamera& main = theMainCamera();
    ASSERT_TRUE(main.Create(0, 0, false, fixture.Window(), "Wide"));
    main.EnableRendering();
    // World area and screen area are the same 160 x 120 rectangle, so the picture is not scaled
    // and each of its pixels matches one world position.
    RemoteCamera* camera =
        main.CreateRemoteCamera(IntRect(420, 340, 580, 460), IntRect(420, 340, 580, 460), "Wide", 0, 0, 10000);
    ASSERT_NE(camera, nullptr);
    camera->Refresh();
    const std::string path = fixture.Dir() / "shot.s16";
    ASSERT_TRUE(camera->SaveSnapshot(path));
    // The camera is taken off the main camera's list before it is deleted, so that no pointer to
    // it stays behind. Deleting it is this test's task.
    main.RemoveRemoteCamera(camera);
    delete camera;
    main.ShutDown();
    // The environment belongs to the whole process; left set, the variable would also reach the
    // tests that run after this one.
    unsetenv("OMB_DISPLAY_FORMAT");

    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // 14 bytes come before the pixels, which take two bytes each: 14 + 160 * 120 * 2 = 38414.
    ASSERT_EQ(bytes.size(), 14u + 160u * 120u * 2u);
    // Joins two bytes with the low one first. The casts to unsigned char keep a byte of 0x80 or
    // more from being extended with its sign and spoiling the upper bits.
    auto u16 = [&bytes](std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    EXPECT_EQ(u16(0), 0) << "flags 0: 555";
    // Mismatches are counted and checked once, so a wrong picture gives one failure instead of up
    // to 19200. Picture pixel (1, 2) is read at 14 + 2 * 321 = 656 and compared with world
    // position (421, 342).
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            wrong +=
                u16(14 + 2 * static_cast<std::size_t>(y * 160 + x)) != To555(cameratest::WorldPixel(420 + x, 340 + y));
    EXPECT_EQ(wrong, 0);
}

}  // namespace
