// The parts of a built body: frames by view and pose digit, mirroring, the
// head's images and attached parts, clothing, hair and the draw orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "CreatureBodyTestSupport.h"
#include "creature/body/Body.h"
#include "creature/body/BodyPartFiles.h"
#include "creature/body/CreatureHead.h"
#include "display/SpriteDrawable.h"
#include "platform/PathStatus.h"

using namespace creature_body_test;

namespace {

class BodyParts : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
    }
    // The image a part shows, counted from its first image.
    static int Shown(BodyPart& part) { return part.GetCurrentIndex() - part.GetFirstImage(); }
    // Whether the part's drawable draws its current image in its own layer.
    static bool DrawsCurrentImage(BodyPart& part) {
        return part.GetDrawable()->AsSpriteDrawable()->GetBitmap() == part.GetCurrentBitmap();
    }
    static int Position(const std::array<std::uint8_t, 17>& order, int part) {
        return static_cast<int>(std::find(order.begin(), order.end(), part) - order.begin());
    }
};

}  // namespace

TEST_F(BodyParts, FramesFollowTheViewAndPoseDigit) {
    struct Case {
        int part, view, digit;
        bool mirror;
        int frame, shown;
        bool mirrored;
    };
    const Case cases[] = {
        {3, 2, 1, false, 1, 1, false}, {3, 1, 2, false, 10, 10, false}, {3, 0, 3, false, 15, 15, false},
        {3, 3, 2, false, 6, 6, false}, {3, 2, 5, false, 12, 12, false}, {3, 0, 4, false, 12, 12, false},
        {3, 1, 4, false, 8, 8, false}, {3, 3, 4, false, 8, 8, false},   {3, 3, 2, true, 6, 2, true},
        {9, 3, 2, true, 6, 6, false},  {14, 3, 2, true, 6, 6, false},   {3, 2, 2, true, 2, 2, false},
    };
    Creature& plain = Made();
    AgentHandle first = creature;
    SetVariable("engine_mirror_creature_body_parts", 1);
    Creature& mirroring = Made();
    for (const Case& c : cases) {
        BodyPart& part = *(c.mirror ? mirroring : plain).GetPart(c.part);
        EXPECT_EQ(part.IsMirrorOn(), c.mirror);
        part.SetPoseDigit(c.digit);
        part.SetView(c.view);
        EXPECT_EQ(part.GetFrame(), c.frame) << c.part << " view " << c.view << " digit " << c.digit;
        EXPECT_EQ(Shown(part), c.shown) << c.part << " view " << c.view << " digit " << c.digit;
        EXPECT_EQ(part.IsDrawnMirrored(), c.mirrored) << c.part << " view " << c.view << " digit " << c.digit;
    }
    theAgentManager().KillAgent(first);
}

TEST_F(BodyParts, BodyShapesShowLaterBlocksOfTheBodyFile) {
    Creature& made = Made();
    Body& body = *made.GetBody();
    made.SetBodyShape(0.5f);
    EXPECT_EQ(body.GetBodyShape(), 2);
    body.SetPoseDigit(1);
    body.SetView(2);
    EXPECT_EQ(Shown(body), 33);
    made.SetBodyShape(1.0f);
    body.SetView(3);
    EXPECT_EQ(Shown(body), 53);
    made.SetBodyShape(0.1f);
    body.SetView(3);
    EXPECT_EQ(Shown(body), 5);
}

TEST_F(BodyParts, TheHeadShowsItsExpressionEyesAndEarBlock) {
    Creature& made = Made();
    CreatureHead& head = *made.GetHead();
    head.SetPoseDigit(1);
    head.SetView(2);  // frame 1
    int ear = -1;
    struct Case {
        int expression, eyes, image, ear;
    };
    for (const Case& c : {Case{0, 1, 1, 2}, Case{3, 0, 1 + 96 + 16, 2}, Case{4, 1, 1 + 128, 3}, Case{2, 1, 1 + 64, 1},
                          Case{5, 0, 1 + 160 + 16, 1}}) {
        head.SetHeadImage(c.expression, c.eyes, ear);
        EXPECT_EQ(head.GetCurrentIndex(), c.image) << c.expression;
        EXPECT_TRUE(DrawsCurrentImage(head)) << c.expression;
        EXPECT_EQ(ear, c.ear) << c.expression;
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(Shown(*head.GetAttached(k)), head.GetAttached(k)->GetFrame() + 16 * c.ear);
            EXPECT_TRUE(DrawsCurrentImage(*head.GetAttached(k))) << c.expression;
        }
    }
    // The hair shows its frame in the block of its state.
    made.TidyHair(-5);
    EXPECT_EQ(head.GetHairState(), 2);
    made.TidyHair(1);
    EXPECT_EQ(head.GetHairState(), 1);
    head.SetHeadImage(0, 1, ear);
    EXPECT_EQ(Shown(*head.GetAttached(2)), head.GetAttached(2)->GetMirrorFrame() + 16);
    made.TidyHair(1000);
    EXPECT_EQ(head.GetHairState(), 0);
}

TEST_F(BodyParts, TheHeadDrawsItsOwnImageAgainOverClothingThatCoveredIt) {
    Creature& made = Made();
    CreatureHead& head = *made.GetHead();
    int ear = -1;
    head.SetHeadImage(0, 1, ear);
    ASSERT_TRUE(DrawsCurrentImage(head));
    // Clothing worn on the layer of the head's own image draws over it, and
    // taking it off leaves it drawn until the head shows its image again,
    // at the same image as before.
    BodyPartOverlay& overlay = *head.GetOverlay();
    EXPECT_TRUE(overlay.ApplyLayer(1, head.GetFrame(), 0));
    EXPECT_FALSE(DrawsCurrentImage(head));
    overlay.ApplyLayer(BodyPartOverlay::kNoSet, head.GetFrame(), 0);
    EXPECT_FALSE(DrawsCurrentImage(head));
    head.SetHeadImage(0, 1, ear);
    EXPECT_TRUE(DrawsCurrentImage(head));
}

// A refresh of the head that finds nothing changed draws nothing; whatever
// changed the head or its attached parts in between, it draws what a full
// redraw would.
TEST_F(BodyParts, ARefreshOfTheHeadDrawsWhatAFullRedrawWouldAfterAnyChange) {
    Creature& made = Made();
    CreatureHead& head = *made.GetHead();
    struct Look {
        int image;
        bool ownImage, mirrored;
        bool layers[4];
        bool operator==(const Look&) const = default;
    };
    auto look = [](BodyPart& part) {
        SpriteDrawable& drawable = *part.GetDrawable()->AsSpriteDrawable();
        return Look{
            part.GetCurrentIndex(),
            drawable.GetBitmap() == part.GetCurrentBitmap(),
            drawable.IsMirrored(),
            {drawable.IsLayerShown(0), drawable.IsLayerShown(1), drawable.IsLayerShown(2), drawable.IsLayerShown(3)}};
    };
    auto looks = [&] {
        std::vector<Look> all{look(head)};
        for (int k = 0; k < CreatureHead::kAttachedCount; ++k)
            all.push_back(look(*head.GetAttached(k)));
        return all;
    };
    int ear = -1;
    head.SetHeadImage(2, 1, ear);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"clothing taken off layer 2 (clearing every worn layer's drawing)",
         [&] { head.GetOverlay()->ApplyLayer(BodyPartOverlay::kNoSet, head.GetFrame(), 2); }},
        {"clothing over the head's own image", [&] { made.SetClothing(0, 1, 0); }},
        {"that clothing taken off", [&] { made.SetClothing(0, -1, 0); }},
        {"an ear shown at its plain frame",
         [&] {
             head.GetAttached(0)->SetPoseDigit(3);
             head.GetAttached(0)->SetView(3);
         }},
        {"an ear mirrored", [&] { head.GetAttached(1)->SetDrawnMirrored(true); }},
        {"the hair messier", [&] { made.TidyHair(-1); }},
        {"the head at another frame",
         [&] {
             head.SetPoseDigit(2);
             head.SetView(2);
         }},
    };
    for (const Change& change : changes) {
        change.make();
        head.SetHeadImage(2, 1, ear);
        const std::vector<Look> refreshed = looks();
        head.ForgetShownFrame();
        head.SetHeadImage(2, 1, ear);
        EXPECT_TRUE(refreshed == looks()) << change.what;
        EXPECT_EQ(ear, 1) << change.what;
    }
}

TEST_F(BodyParts, AHeadImagePastTheHeadsImagesIsRefusedWithItsNumbers) {
    // A head file of 96 images: three expressions.
    cbf::WriteFile(Folder(IMAGES_DIR) / "A00a.C16", cbf::PartSprite(0, 96));
    Creature& made = Made();
    CreatureHead& head = *made.GetHead();
    EXPECT_EQ(head.GetImageLimit(), 96);
    head.SetPoseDigit(1);
    head.SetView(3);  // frame 5
    int ear = -1;
    head.SetHeadImage(2, 0, ear);
    EXPECT_EQ(head.GetCurrentIndex(), 5 + 64 + 16);
    try {
        head.SetHeadImage(3, 0, ear);
        FAIL() << "expression 3 has no images";
    } catch (const BasicException& error) {
        EXPECT_EQ(std::string(error.what()),
                  ErrorMessageHandler::Format("creature_head_sprite_out_of_range", 1, "CreatureHead::SetHeadImage", 117,
                                              96, 96, 3, 32, 0, 16, 5));
    }
    EXPECT_EQ(head.GetCurrentIndex(), 5 + 64 + 16);
    EXPECT_EQ(ear, 0);
}

TEST_F(BodyParts, TheFirstFrameBeyondTheHeadsImagesNamesTheFrame) {
    // Eight head images: frames 8-15 of view 1 lie beyond them.
    cbf::WriteFile(Folder(IMAGES_DIR) / "A00a.C16", cbf::PartSprite(0, 8));
    AgentHandle handle = Unbuilt();
    try {
        Build(handle.GetCreature());
        FAIL() << "the default pose shows frame 9";
    } catch (const BasicException& error) {
        EXPECT_EQ(std::string(error.what()), ErrorMessageHandler::Format("creature_head_sprite_out_of_range", 0,
                                                                         "CreatureHead::SetHeadImage", 9, 8));
    }
}

TEST_F(BodyParts, ClothingSetsAreWornPerLayer) {
    Creature& made = Made();
    // A new body wears set 0 on the head's first overlay layer.
    EXPECT_EQ(made.GetClothing(0, -1), 0);
    EXPECT_TRUE(made.SetClothing(3, 2, 0));
    EXPECT_EQ(made.GetClothing(3, -1), 2);
    EXPECT_EQ(made.GetClothing(3, 1), 2);
    EXPECT_TRUE(made.GetPart(3)->IsOwnImageHidden());
    made.SetClothing(1, 1, 2);
    made.SetClothing(1, 4, 3);
    EXPECT_EQ(made.GetClothing(1, -1), 1);
    made.SetClothing(1, -1, 2);
    EXPECT_EQ(made.GetClothing(1, -1), 4);
    // Parts 14-16 wear through the head (the hair has no overlay file to
    // draw from, so the wearing reports nothing drawn).
    made.SetClothing(16, 3, 1);
    EXPECT_EQ(made.GetClothing(16, 1), 3);
    // Layers and parts that do not exist.
    for (int layer : {4, 5, -2, 1000}) {
        EXPECT_FALSE(made.SetClothing(2, 1, layer)) << layer;
        EXPECT_EQ(made.GetClothing(2, layer), -1) << layer;
        EXPECT_FALSE(made.SetClothingOnAllParts(1, layer));
    }
    EXPECT_EQ(made.GetClothing(2, -1), -1);
    EXPECT_FALSE(made.SetClothing(17, 1, 1));
    EXPECT_FALSE(made.SetClothing(-1, 1, 1));
    EXPECT_EQ(made.GetClothing(17, 1), -1);

    EXPECT_TRUE(made.SetClothingOnAllParts(-1, -1));
    for (int part = 0; part < 17; ++part) {
        EXPECT_EQ(made.GetClothing(part, -1), -1) << part;
        EXPECT_FALSE(made.GetPart(part)->IsOwnImageHidden()) << part;
    }
    EXPECT_TRUE(made.SetClothingOnAllParts(2, 1));
    for (int part = 0; part < 17; ++part)
        EXPECT_EQ(made.GetClothing(part, 1), 2) << part;
}

// Clothing worn on the layer of a part's own image is drawn over it again
// at every frame the part changes to, however it was put on or taken off.
TEST_F(BodyParts, ClothingOnAPartsOwnLayerFollowsEveryFrameChange) {
    Creature& made = Made();
    BodyPart& shin = *made.GetPart(3);
    BodyPartOverlay& overlay = *shin.GetOverlay();
    const struct {
        const char* what;
        std::function<void()> change;
        bool drawsOwnImage;
    } cases[] = {
        {"worn through the overlay", [&] { overlay.ApplyLayer(2, shin.GetFrame(), 0); }, false},
        {"taken off the layer", [&] { overlay.ApplyLayer(BodyPartOverlay::kNoSet, shin.GetFrame(), 0); }, true},
        {"worn again", [&] { overlay.ApplyLayer(4, shin.GetFrame(), 0); }, false},
        {"another layer taken off", [&] { overlay.ApplyLayer(BodyPartOverlay::kNoSet, shin.GetFrame(), 2); }, false},
        {"every layer taken off",
         [&] { overlay.ApplyLayer(BodyPartOverlay::kNoSet, shin.GetFrame(), BodyPartOverlay::kAllLayers); }, true},
    };
    for (const auto& c : cases) {
        c.change();
        // The shin's digit is the pose's fifth character.
        for (char digit : {'0', '2', '1'}) {
            char pose[] = "2XXXXXXXXXXXXXX";
            pose[4] = digit;
            made.ApplyPose(pose);
            ASSERT_EQ(shin.GetPoseDigit(), digit - '0') << c.what;
            EXPECT_EQ(DrawsCurrentImage(shin), c.drawsOwnImage) << c.what << ", digit " << digit;
        }
    }
}

TEST_F(BodyParts, APartWithoutOverlayFileStillRecordsItsClothing) {
    Creature& made = Made();
    // The thigh has no overlay file; the shin (part 3) has one.
    EXPECT_FALSE(made.GetPart(2)->GetOverlayGallery());
    EXPECT_TRUE(made.GetPart(3)->GetOverlayGallery());
    made.SetClothing(2, 1, 2);
    EXPECT_EQ(made.GetClothing(2, 2), 1);
}

TEST_F(BodyParts, DrawOrdersPutEachPartByItsKeys) {
    Creature& made = Made();
    const auto& right = made.GetDrawOrder(2, 2);
    EXPECT_LT(Position(right, 14), Position(right, 1));
    EXPECT_GT(Position(right, 15), Position(right, 1));
    // Ties keep part-number order: in view 1 parts 2, 5, 8 and 10 share key -1.
    const auto& front = made.GetDrawOrder(1, 1);
    EXPECT_EQ(front[0], 14);
    EXPECT_EQ(front[1], 15);
    EXPECT_EQ(front[2], 16);
    EXPECT_EQ(front[3], 13);
    EXPECT_EQ(std::vector<int>(front.begin() + 4, front.begin() + 10), (std::vector<int>{2, 5, 8, 10, 12, 1}));
    EXPECT_EQ(front[16], 0);
    for (int v = 0; v < 4; ++v)
        for (int h = 0; h < 4; ++h) {
            auto order = made.GetDrawOrder(v, h);
            std::sort(order.begin(), order.end());
            for (int p = 0; p < 17; ++p)
                EXPECT_EQ(order[p], p);
        }
}

TEST_F(BodyParts, HeadFacingFollowsTheHeadsFrame) {
    Creature& made = Made();
    CreatureHead& head = *made.GetHead();
    for (const auto& [view, digit, facing] :
         std::vector<std::tuple<int, int, int>>{{3, 1, 3}, {2, 1, 2}, {0, 1, 0}, {2, 5, 0}, {3, 4, 1}, {1, 2, 1}}) {
        head.SetPoseDigit(digit);
        head.SetView(view);
        head.PositionAttachedParts(view);
        EXPECT_EQ(head.GetHeadFacing(), facing) << view << " " << digit;
    }
}

TEST(BodyPartFiles, AttachmentTablesRepeatTheLastNumber) {
    std::uint8_t table[12];
    body_files::ParseAttachments("1 2 3\n4 5\n", table, 12);
    EXPECT_EQ(std::vector<int>(table, table + 12), (std::vector<int>{1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5}));
    body_files::ParseAttachments("", table, 4);
    EXPECT_EQ(std::vector<int>(table, table + 4), (std::vector<int>{0, 0, 0, 0}));
    body_files::ParseAttachments("300 -1 x7", table, 4);
    EXPECT_EQ(std::vector<int>(table, table + 4), (std::vector<int>{44, 255, 7, 7}));
}

namespace {

std::vector<int> FirstLegRows(int size = 4) {
    std::vector<std::uint8_t> table(static_cast<std::size_t>(size));
    body_files::ReadAttachments(8, 0, 1, 0, 0, table.data(), size);
    return std::vector<int>(table.begin(), table.end());
}

}  // namespace

// Attachment files are read on every body build; one changed after a read
// gives its new numbers, however little of its status the change leaves
// different.
TEST_F(BodyParts, AnAttachmentFileChangedAfterAReadGivesItsNewNumbers) {
    const std::filesystem::path path = Folder(BODY_DATA_DIR) / "I00a.ATT";
    struct Change {
        const char* what;
        std::string text;
        std::vector<int> expected;
    };
    const Change changes[] = {
        {"the same size", "3 1 4 1\n", {3, 1, 4, 1}},
        {"longer", "9 8 7 6 5\n", {9, 8, 7, 6}},
        {"empty", "", {0, 0, 0, 0}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        cbf::WriteFile(path, "2 0 2 7\n");
        MakeOld(path);
        ASSERT_EQ(FirstLegRows(), (std::vector<int>{2, 0, 2, 7}));
        ASSERT_EQ(FirstLegRows(), (std::vector<int>{2, 0, 2, 7}));
        cbf::WriteFile(path, change.text);
        MakeOld(path);
        EXPECT_EQ(FirstLegRows(), change.expected);
    }
}

// The numbers of a file read once are kept for the size asked: a longer
// table of the same file repeats its last number, a shorter one stops early.
TEST_F(BodyParts, AnAttachmentFileReadForAnotherSizeGivesThatSize) {
    const std::filesystem::path path = Folder(BODY_DATA_DIR) / "I00a.ATT";
    cbf::WriteFile(path, "2 0 2 7\n");
    MakeOld(path);
    ASSERT_EQ(FirstLegRows(), (std::vector<int>{2, 0, 2, 7}));
    EXPECT_EQ(FirstLegRows(6), (std::vector<int>{2, 0, 2, 7, 7, 7}));
    EXPECT_EQ(FirstLegRows(2), (std::vector<int>{2, 0}));
    EXPECT_EQ(FirstLegRows(), (std::vector<int>{2, 0, 2, 7}));
}
