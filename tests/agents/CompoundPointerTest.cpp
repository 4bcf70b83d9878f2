// The pointer and a compound agent's buttons and entry fields: a press over
// a button reaches the button through message 92 and asks for no activation,
// the hover animation follows the pointer's hotspot, and a press inside an
// entry field gives it the keyboard focus.
#include <gtest/gtest.h>

#include <vector>

#include "PointerTestSupport.h"
#include "agents/AttributeFlags.h"
#include "agents/CompoundAgent.h"
#include "agents/UIParts.h"
#include "agents/UITextParts.h"
#include "display/EntityImage.h"
#include "support/CompoundSprites.h"

using namespace pointer_test;

namespace {

constexpr int kLeft = InputEvent::buttonLeft;
constexpr int kUIMouseDown = 92;
constexpr int kButtonMessage = 400;
constexpr int kButtonPart = 3;
constexpr int kEntryPart = 4;
constexpr int kActivate1 = 0;

FilePath PointerImages(const std::string& name) { return FilePath(name + ".s16", IMAGES_DIR); }

class CompoundPointer : public PointerWorld {
protected:
    void SetUp() override {
        PointerWorld::SetUp();
        // The pointer has its hand; the parts come from generated sprites.
        compound_sprites::WriteAll(temp.Path() / "Images");
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        panel = theAgentManager().CreateCompoundAgent(2, 6, 1, PointerImages("panel"), 3, 0, 1000);
        ASSERT_TRUE(panel.IsValid());
        CompoundAgent& compound = panel.GetCompoundAgent();
        compound.MoveTo(100.0f, 100.0f);
        compound.attributes = attributeActivateable;
        compound.clickAction = 0;  // activate 1 everywhere but on the parts
        // Part 0 is 40 x 30 at (100, 100); the button lies to its right, its
        // hover animation shows poses 1 and 2.
        button = new UIButton(PointerImages("panel"), 0, 3, Vector2D(40, 0), 1, {1, 2, 255, 0}, kButtonMessage, 0);
        ASSERT_TRUE(compound.AddPart(kButtonPart, button));
        entry = new UIText(PointerImages("panel50"), 0, 1, Vector2D(0, 100), 1, 0, "font");
        ASSERT_TRUE(compound.AddPart(kEntryPart, entry));
    }

    std::vector<AgentMessage> Drain() {
        std::vector<AgentMessage> messages;
        AgentMessage message;
        while (world->GetNextMessage(message))
            messages.push_back(message);
        return messages;
    }

    AgentHandle panel;
    UIButton* button = nullptr;
    UIText* entry = nullptr;
};

// The messages a press at the hotspot's world point queued.
TEST_F(CompoundPointer, APressOnAButtonPostsItsMessageAndRunsNoActivation) {
    struct Case {
        const char* where;
        float x, y;
        std::vector<int> pressed;  // what the press queued
        int clicked;               // what message 92 then posted; 0: nothing
    };
    const Case cases[] = {
        {"the button", 160, 110, {kUIMouseDown}, kButtonMessage},
        {"the button's bottom right corner", 180, 130, {kUIMouseDown}, kButtonMessage},
        {"part 0 only: activation", 110, 110, {kUIMouseDown, kActivate1}, 0},
        {"the entry field", 150, 220, {kUIMouseDown}, 0},
    };
    for (const Case& c : cases) {
        Press(c.x, c.y, kLeft);
        Tick();
        std::vector<AgentMessage> sent = Drain();
        std::vector<int> numbers;
        for (const AgentMessage& message : sent) {
            numbers.push_back(message.message);
            EXPECT_TRUE(message.to == panel) << c.where;
        }
        EXPECT_EQ(numbers, c.pressed) << c.where;
        ASSERT_FALSE(sent.empty()) << c.where;
        TakeLog();

        panel.GetAgent().HandleMessage(sent[0]);
        sent = Drain();
        if (c.clicked == 0) {
            EXPECT_TRUE(sent.empty()) << c.where;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.where;
        EXPECT_EQ(sent[0].message, c.clicked) << c.where;
        EXPECT_TRUE(sent[0].from == pointerHandle) << c.where;
        EXPECT_TRUE(sent[0].to == panel) << c.where;
        EXPECT_EQ(sent[0].p1.GetInteger(), kButtonPart) << c.where;
        EXPECT_EQ(sent[0].p2.GetInteger(), 0) << c.where;
    }
    EXPECT_EQ(Input().GetKeyboardFocus(), static_cast<KeyboardFocus*>(entry)) << "the entry field took the focus";
}

TEST_F(CompoundPointer, TheHoverAnimationFollowsThePointersHotspot) {
    EntityImage& image = *button->GetImage();
    MoveHotspotTo(160, 110);
    Tick();
    panel.GetAgent().Update();
    EXPECT_TRUE(button->IsHovering());
    const int hoverPose = image.GetCurrentIndex();
    panel.GetAgent().Update();
    EXPECT_NE(image.GetCurrentIndex(), hoverPose) << "the hover animation plays";

    MoveHotspotTo(300, 300);
    Tick();
    panel.GetAgent().Update();
    EXPECT_FALSE(button->IsHovering());
    const int restPose = image.GetCurrentIndex();
    panel.GetAgent().Update();
    EXPECT_EQ(image.GetCurrentIndex(), restPose) << "no saved animation: it stops";
}

}  // namespace
