// Entity images: pose animations with loops and frame rates, their
// validation, galleries changed without losing what is held, plane changes,
// and the archive form read back linked again.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "common/OmbrelianArchive.h"
#include "display/EntityImage.h"
#include "display/Gallery.h"
#include "display/MainCamera.h"
#include "display/SharedDrawList.h"
#include "display/SpriteDrawable.h"
#include "tests/display/DisplayTestSupport.h"
#include "support/ArchiveBytes.h"

namespace {

using sprite_writer::Filled;

class EntityImages : public ::testing::Test {
protected:
    void SetUp() override {
        theMainCamera().GetDrawList().SetLocked(false);
        // Ten sprites, sprite n of width n + 3, so the size tells the sprite.
        std::vector<sprite_writer::Image> sprites;
        for (int n = 0; n < 10; ++n)
            sprites.push_back(Filled(n + 3, 3, static_cast<std::uint16_t>(n + 1)));
        fixture.Write("Images", "ten.s16", sprite_writer::MakeS16(1, sprites));
        fixture.Write("Images", "other.s16", sprite_writer::MakeS16(1, {Filled(7, 7, 9)}));
    }
    std::unique_ptr<EntityImage> Make(int imageCount = 0, int first = 0) {
        return std::make_unique<EntityImage>(FilePath("ten.s16", IMAGES_DIR), imageCount, 5, 10, 20, first, 0);
    }
    // The poses shown by ticks of animation, as offsets from the base.
    static std::vector<int> Run(EntityImage& image, int ticks) {
        std::vector<int> shown;
        for (int i = 0; i < ticks; ++i) {
            image.Animate();
            shown.push_back(image.GetCurrentIndex() - image.GetBaseImage());
        }
        return shown;
    }

    void TearDown() override { EXPECT_EQ(fixture.shown, std::vector<std::string>{}); }

    displaytest::DisplayFixture fixture;
};

TEST_F(EntityImages, AnimationsLoopContinueAndEnd) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::vector<int> shown;
        bool over;
    };
    const Case cases[] = {
        {{0, 1, 2, 255}, {0, 1, 2, 0, 1, 2, 0, 1}, false},
        {{0, 1, 2, 255, 1}, {0, 1, 2, 1, 2, 1, 2, 1}, false},
        {{0, 1, 2}, {0, 1, 2, 2, 2, 2, 2, 2}, true},
        {{3, 255, 7}, {3, 3, 3, 3, 3, 3, 3, 3}, false},  // a loop target past the string starts again
    };
    for (const Case& c : cases) {
        auto image = Make();
        image->SetAnimation(c.bytes.data(), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Run(*image, 8), c.shown) << c.bytes.size();
        EXPECT_EQ(image->IsAnimationOver(), c.over);
    }
}

TEST_F(EntityImages, FrameRatesHoldEachPoseAndZeroIsIgnored) {
    auto image = Make();
    const std::uint8_t bytes[] = {0, 1, 255};
    image->SetFrameRate(3);
    image->SetFrameRate(0);
    EXPECT_EQ(image->GetFrameRate(), 3);
    image->SetAnimation(bytes, 3);
    EXPECT_EQ(Run(*image, 9), (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 0}));
}

TEST_F(EntityImages, AnimationStringsAreValidatedAgainstTheRange) {
    auto image = Make(4);  // sprites 0 .. 3
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool valid;
    };
    const Case cases[] = {
        {{2, 255, 3}, false},  // the loop target 3 is not below the marker's index 1
        {{0, 255}, true},     {{0, 1, 255, 1}, true}, {{3}, true}, {{4}, false},  // past the image's range
        {{255, 9}, true},  // a leading 255 only stops the animation
        {{}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image->ValidateAnimation(c.bytes.data(), static_cast<int>(c.bytes.size())), c.valid)
            << c.bytes.size();
    std::vector<std::uint8_t> tooLong(101, 0);
    EXPECT_TRUE(image->ValidateAnimation(tooLong.data(), 101));
    // Stopping: a leading 255, no bytes, too many.
    const std::uint8_t running[] = {0, 1, 255};
    for (const std::vector<std::uint8_t>& stop :
         {std::vector<std::uint8_t>{255, 0}, std::vector<std::uint8_t>{}, tooLong}) {
        image->SetAnimation(running, 3);
        ASSERT_FALSE(image->IsAnimationOver());
        image->SetAnimation(stop.data(), static_cast<int>(stop.size()));
        EXPECT_TRUE(image->IsAnimationOver()) << stop.size();
    }
    // A pose past the range during an animation shows the first image.
    image->SetAnimation(std::vector<std::uint8_t>{7}.data(), 1);
    image->Animate();
    EXPECT_EQ(image->GetCurrentIndex(), image->GetFirstImage());
}

TEST_F(EntityImages, ABaseThatWouldBreakTheRunningAnimationIsRefused) {
    auto image = Make(4);
    const std::uint8_t bytes[] = {0, 2, 255};
    image->SetAnimation(bytes, 3);
    EXPECT_TRUE(image->SetBaseImage(1));
    EXPECT_EQ(image->GetBaseImage(), 1);
    EXPECT_FALSE(image->SetBaseImage(2)) << "pose 2 would be image 4, past the range";
    EXPECT_EQ(image->GetBaseImage(), 1);
    EXPECT_FALSE(image->SetBaseImage(4));
    EXPECT_FALSE(image->SetBaseImage(-1));
}

TEST_F(EntityImages, GalleriesChangeOnlyWhenTheNewOneIsHad) {
    auto image = Make();
    EXPECT_TRUE(image->IsLinked());
    DrawableObject* drawable = image->GetDrawable();
    ASSERT_NE(drawable, nullptr);
    EXPECT_TRUE(theSharedDrawList().Contains(drawable));
    EXPECT_EQ(image->GetWidth(), 3);

    // The gallery held: false, only the first image changes.
    EXPECT_FALSE(image->SetGallery(FilePath("ten.s16", IMAGES_DIR), 3, 0, true));
    EXPECT_EQ(image->GetFirstImage(), 3);
    EXPECT_EQ(image->GetDrawable(), drawable);

    // A gallery that cannot be had: everything stays held and drawn.
    Gallery* held = image->GetGallery();
    EXPECT_FALSE(image->SetGallery(FilePath("missing.s16", IMAGES_DIR), 0, 0, true));
    EXPECT_EQ(image->GetGallery(), held);
    EXPECT_EQ(image->GetDrawable(), drawable);
    EXPECT_TRUE(theSharedDrawList().Contains(drawable));
    ASSERT_EQ(fixture.shown.size(), 1u) << "the missing file was reported";
    fixture.shown.clear();

    // Another gallery: a new drawable takes the old one's place in the list.
    EXPECT_TRUE(image->SetGallery(FilePath("other.s16", IMAGES_DIR), 0, 0, true));
    EXPECT_NE(image->GetGallery(), held);
    EXPECT_EQ(image->GetWidth(), 7);
    EXPECT_TRUE(theSharedDrawList().Contains(image->GetDrawable()));
    EXPECT_EQ(theSharedDrawList().Size(), 1u);

    EXPECT_THROW(EntityImage(FilePath("missing.s16", IMAGES_DIR), 0, 1, 0, 0, 0, 0), EntityImage::EntityImageException);
    fixture.shown.clear();
}

// A pose that the new gallery lacks: with the pose reset the new gallery's
// first image shows; without, the change is an error and the image keeps no
// drawable (it once kept the deleted one and deleted it again at the end).
TEST_F(EntityImages, AGalleryLackingTheCurrentPoseLeavesNoDeletedDrawable) {
    auto image = Make();
    image->SetPoseKeepingAnimation(5);
    ASSERT_EQ(image->GetWidth(), 8);
    EXPECT_TRUE(image->SetGallery(FilePath("other.s16", IMAGES_DIR), 0, 0, true));
    EXPECT_EQ(image->GetCurrentIndex(), 0);
    EXPECT_EQ(image->GetWidth(), 7);
    EXPECT_TRUE(theSharedDrawList().Contains(image->GetDrawable()));

    EXPECT_TRUE(image->SetGallery(FilePath("ten.s16", IMAGES_DIR), 0, 0, true));
    image->SetPoseKeepingAnimation(5);
    EXPECT_THROW(image->SetGallery(FilePath("other.s16", IMAGES_DIR), 0, 0, false), Gallery::GalleryException);
    EXPECT_EQ(image->GetDrawable(), nullptr);
    EXPECT_EQ(theSharedDrawList().Size(), 0u);
    image.reset();
}

TEST_F(EntityImages, RememberedPoseBitmapsShowWhatTheGalleryHoldsNow) {
    // One image shows through remembered bitmaps, the other asks the gallery
    // every time: after every step both show the same.
    auto remembered = Make(), asked = Make();
    EntityImage::TakenBitmap taken[10];
    const auto shownBitmap = [](EntityImage& image) { return image.GetDrawable()->AsSpriteDrawable()->GetBitmap(); };
    struct Step {
        const char* gallery;  // nullptr: the gallery held
        int pose;
        int width;
    };
    const Step steps[] = {
        {nullptr, 3, 6},     {nullptr, 5, 8}, {nullptr, 3, 6},  // a pose again: its remembered bitmap
        {nullptr, 0, 3},                                        // (the one-sprite gallery holds image 0 only)
        {"other.s16", 0, 7},                                    // another gallery, same slot
        {"ten.s16", 0, 3},                                      // the first gallery again, made anew
        {nullptr, 3, 6},
    };
    for (const Step& step : steps) {
        if (step.gallery) {
            remembered->SetGallery(FilePath(step.gallery, IMAGES_DIR), 0, 0, true);
            asked->SetGallery(FilePath(step.gallery, IMAGES_DIR), 0, 0, true);
        }
        remembered->SetPoseKeepingAnimation(step.pose, taken[step.pose]);
        asked->SetPoseKeepingAnimation(step.pose);
        EXPECT_EQ(remembered->GetWidth(), step.width) << step.pose;
        EXPECT_EQ(remembered->GetCurrentIndex(), asked->GetCurrentIndex());
        EXPECT_EQ(shownBitmap(*remembered), remembered->GetGallery()->GetBitmap(remembered->GetCurrentIndex()));
        EXPECT_EQ(shownBitmap(*remembered), shownBitmap(*asked));
    }
}

TEST_F(EntityImages, PlaneChangesResortOnlyLinkedImages) {
    auto first = Make(), second = Make();
    second->SetPlane(5);  // same plane, goes after... it already is
    first->SetPlane(5);   // re-added: now after second
    const auto& plane = theSharedDrawList().GetPlanes().at(5);
    EXPECT_EQ(plane.back(), first->GetDrawable());

    first->Unlink();
    EXPECT_FALSE(theSharedDrawList().Contains(first->GetDrawable()));
    first->SetPlane(7);
    EXPECT_FALSE(theSharedDrawList().Contains(first->GetDrawable())) << "a hidden image stays hidden";
    EXPECT_EQ(first->GetDrawable()->GetPlane(), 7);
    first->Link(true);
    EXPECT_EQ(theSharedDrawList().GetPlanes().at(7).back(), first->GetDrawable());
}

TEST_F(EntityImages, AnImageWrittenAndReadBackIsEqualAndLinkedAgain) {
    auto image = Make(6, 2);
    image->SetPosition(33, 44);
    image->SetCameraShyness(true);
    const std::uint8_t bytes[] = {0, 1, 3, 255, 1};
    image->SetFrameRate(2);
    image->SetAnimation(bytes, 5);
    image->Animate();
    image->Animate();
    image->Animate();

    std::unique_ptr<EntityImage> copy = archive_bytes::LoadedObject<EntityImage>(archive_bytes::SavedObject(*image));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGalleryFileName(), "ten.s16");
    EXPECT_EQ(copy->GetPosition(), IntPoint(33, 44));
    EXPECT_EQ(copy->GetPlane(), 5);
    EXPECT_TRUE(copy->IsCameraShy());
    for (auto get : {&EntityImage::GetCurrentIndex, &EntityImage::GetBaseImage, &EntityImage::GetFirstImage,
                     &EntityImage::GetImageCount, &EntityImage::GetFrameRate, &EntityImage::GetAnimationLength,
                     &EntityImage::GetAnimationPosition, &EntityImage::GetWidth, &EntityImage::GetHeight})
        EXPECT_EQ(((*copy).*get)(), ((*image).*get)());
    EXPECT_TRUE(copy->IsLinked());
    EXPECT_TRUE(theSharedDrawList().Contains(copy->GetDrawable()));
    EXPECT_EQ(Run(*copy, 4), Run(*image, 4)) << "the animation goes on alike";
}

}  // namespace
