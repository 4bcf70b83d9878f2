// The pointer fed moves and presses through the input manager: activation
// and the other click actions, picking up and dropping, wiring ports,
// holding hands, the action report and the edit that lets go of a port
// before it is freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <sstream>

#include "PointerTestSupport.h"
#include "agents/Port.h"
#include "common/Catalogue.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "display/LineDrawable.h"
#include "tests/display/CameraTestSupport.h"

using namespace pointer_test;

namespace {

constexpr int kPointerLeft = InputEvent::buttonLeft;
constexpr int kRight = InputEvent::buttonRight;

class PointerPresses : public PointerWorld {
protected:
    void SetUp() override {
        PointerWorld::SetUp();
        for (int event : {101, 102, 103, 104, 105}) {
            LogPointerEvent(event, kBoxFamily, kBoxGenus, kBoxSpecies);
            LogPointerEvent(event, 4, 1, 1);
        }
    }
};

TEST_F(PointerPresses, TheCatalogueMakesThePointerOnTopOfEverything) {
    Agent& agent = *pointer;
    EXPECT_EQ(agent.classifier, Classifier(kPointerFamily, kPointerGenus, kPointerSpecies, 0));
    EXPECT_EQ(agent.typeWord, 7);
    EXPECT_EQ(agent.GetPlane(0), PointerAgent::kPointerPlane);
    EXPECT_EQ(agent.movementStatus, movementMouseDriven);
    EXPECT_EQ(pointer->GetHotspot(), Vector2D(5, 2));
    EXPECT_EQ(pointer->GetHandName(), "hand");
    EXPECT_TRUE(pointer->IsDefaultBehaviourEnabled());
    EXPECT_EQ(theAgentManager().FindAgentByUniqueId(agent.uniqueId), pointerHandle);
    ASSERT_NE(agent.image, nullptr);
    EXPECT_EQ(agent.width, 20);
    EXPECT_EQ(agent.height, 24);
    EXPECT_EQ(agent.GetPlaneForCarriedAgent(), PointerAgent::kPointerPlane - 100);

    // The pointer follows the mouse.
    MoveHotspotTo(300, 250);
    Tick();
    EXPECT_EQ(pointer->GetHotspotPosition(), Vector2D(300, 250));
    EXPECT_EQ(agent.image->GetX(), 295);
}

// The camera outlives the world's pointer (a world is replaced with its
// agents): it must not keep the image of a pointer that is gone.
TEST_F(PointerPresses, TheCameraLetsGoOfTheImageOfAKilledPointer) {
    ASSERT_NE(pointer->image, nullptr);
    EXPECT_EQ(theMainCamera().GetPointerImage(), pointer->image);
    theAgentManager().KillAgent(pointerHandle);
    EXPECT_EQ(theMainCamera().GetPointerImage(), nullptr);
}

TEST_F(PointerPresses, ThePointerDescriptionMustBeWholeAndItsGalleryMustExist) {
    const Catalogue saved = theCatalogue();
    struct Case {
        const char* tag;
        const char* error;  // empty: no error, a null pointer
    } cases[] = {
        {"", "CLE0016"},
        {"TAG \"Pointer Information\"\n\"2 1 1\"\n\"5 2\"\n", "CLE0012: Index 2 out of range 0 to 1"},
        {"TAG \"Pointer Information\"\n\"2 1 1\"\n\"5 2\"\n\"nohand\"\n", ""},
    };
    for (const Case& c : cases) {
        theCatalogue().Clear();
        std::istringstream text(c.tag);
        theCatalogue().ReadStream(text, "pointer.catalogue");
        const size_t listed = theAgentManager().GetListedCount();
        try {
            AgentHandle made = theAgentManager().CreatePointer();
            EXPECT_STREQ(c.error, "") << c.tag;
            EXPECT_FALSE(made.IsValid()) << c.tag;
        } catch (const Catalogue::Err& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
        theAgentManager().UpdateAllAgents();
        EXPECT_EQ(theAgentManager().GetListedCount(), listed) << c.tag;
    }
    theCatalogue() = saved;
}

TEST_F(PointerPresses, ClickActionsSendMessagesAndRunThePointerScripts) {
    struct Case {
        const char* what;
        bool creature;
        int attributes;
        int click;
        std::vector<int> messages;
        std::string log;
    } cases[] = {
        {"activate a box", false, 4, 0, {92, 0}, "101 "},
        {"deactivate a box", false, 4, 2, {92, 2}, "103 "},
        {"hit a box: no pointer script", false, 4, 3, {92, 3}, ""},
        {"drop click", false, 4, 5, {92, 5}, "105 "},
        {"no click action", false, 4, -1, {92}, ""},
        {"not activateable: no background script", false, 0, 0, {92}, ""},
        // Over a creature the action report (117) runs first.
        {"activate a creature: no message 0", true, 4, 0, {92}, "117 101 "},
        {"deactivate a creature: no message 2", true, 4, 2, {92}, "117 103 "},
        {"activate 2 reaches a creature", true, 4, 1, {92, 1}, "102 "},
    };
    for (const Case& c : cases) {
        AgentHandle target;
        if (c.creature) {
            auto* creature = new FakeCreature;
            creature->width = creature->height = 40;
            creature->click = c.click;
            target = agent_test::RegisterFakeCreature(creature);
            target.GetAgentPointer()->MoveTo(100, 100);
            target.GetAgentPointer()->attributes = c.attributes;
        } else {
            target = NewBox(100, 100, c.attributes);
            target.GetAgentPointer()->clickAction = c.click;
        }
        Press(110, 120, kPointerLeft);
        Tick();
        const std::vector<Sent> sent = TakeMessages();
        std::vector<int> numbers;
        for (const Sent& s : sent) {
            numbers.push_back(s.message);
            EXPECT_EQ(s.to, target.GetAgentPointer()) << c.what;
        }
        EXPECT_EQ(numbers, c.messages) << c.what;
        EXPECT_EQ(TakeLog(), c.log) << c.what;
        // The click message carries the pointer's offset from the agent.
        if (sent.size() > 1) {
            EXPECT_EQ(sent[1].p1, std::to_string(5.0f)) << c.what;
            EXPECT_EQ(sent[1].p2, std::to_string(18.0f)) << c.what;
        }
        theAgentManager().KillAgent(target);
        theAgentManager().UpdateAllAgents();
        TakeLog();
        TakeMessages();
    }
    // Empty background.
    Press(600, 600, kPointerLeft);
    Tick();
    EXPECT_EQ(TakeLog(), "116 ");
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(PointerPresses, MouseModesChooseWhichButtonIsPrimary) {
    struct Case {
        int mode, button;
        int message;  // 92 for a primary press, 4 (pick up) for a secondary one
    } cases[] = {
        {0, kPointerLeft, 92}, {0, kRight, 4}, {1, kPointerLeft, 92}, {1, kRight, 92},
        {2, kPointerLeft, 4},  {2, kRight, 4}, {3, kPointerLeft, 4},  {3, kRight, 92},
    };
    AgentHandle box = NewBox(100, 100, 2);
    for (const Case& c : cases) {
        pointer->SetMouseBehaviour(static_cast<uint8_t>(c.mode));
        Press(110, 110, c.button);
        Tick();
        const std::vector<Sent> sent = TakeMessages();
        ASSERT_EQ(sent.size(), 1u) << c.mode << " " << c.button;
        EXPECT_EQ(sent[0].message, c.message) << c.mode << " " << c.button;
    }
    // The middle button does nothing, PURE off leaves every press alone.
    pointer->SetMouseBehaviour(0);
    Press(110, 110, InputEvent::buttonMiddle);
    Tick();
    pointer->EnableDefaultBehaviour(false);
    Press(110, 110, kPointerLeft);
    Tick();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(PointerPresses, TwoPressesInOneTickGoOnOnlyAfterClicksThatDoNotEndTheHandling) {
    // Both presses of a tick use the hotspot of the tick.
    AgentHandle box = NewBox(100, 100, 4);
    Press(110, 110, kPointerLeft);
    Press(110, 110, kPointerLeft);
    Tick();
    EXPECT_EQ(TakeLog(), "101 101 ");
    EXPECT_EQ(TakeMessages().size(), 4u);
    // A port choice ends the handling: the second press would be an error.
    box.GetAgentPointer()->ports.CreateOutputPort(0, "out", "o", Vector2D(10, 10));
    Press(110, 110, kPointerLeft);
    Press(110, 110, kPointerLeft);
    Tick();
    EXPECT_EQ(TakeLog(), "110 ");
    EXPECT_TRUE(pointer->IsEditing());
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(PointerPresses, WiringPortsByPointer) {
    AgentHandle a = NewBox(100, 100);
    AgentHandle b = NewBox(300, 100);
    Agent& first = *a.GetAgentPointer();
    Agent& second = *b.GetAgentPointer();
    first.ports.CreateOutputPort(0, "out", "o", Vector2D(5, 5));
    first.ports.CreateInputPort(0, "in", "i", Vector2D(30, 5), 1000);
    second.ports.CreateInputPort(0, "in", "i", Vector2D(5, 5), 1000);
    OutputPort* output = first.ports.GetOutputPort(0);
    InputPort* input = second.ports.GetInputPort(0);

    // An output, then an input of the same agent: the second choice fails
    // and the output stays chosen.
    Press(105, 105, kPointerLeft);
    Tick();
    Press(130, 105, kPointerLeft);
    Tick();
    EXPECT_EQ(TakeLog(), "110 114 ");
    EXPECT_EQ(pointer->GetChosenOutput(), output);
    // Another agent's input connects.
    Press(305, 105, kPointerLeft);
    Tick();
    EXPECT_EQ(TakeLog(), "111 ");
    EXPECT_EQ(input->GetConnectedOutput(), output);
    EXPECT_FALSE(pointer->IsEditing());

    // A secondary press on the connected input disconnects it, nothing else.
    Press(305, 105, kRight);
    Tick();
    EXPECT_EQ(TakeLog(), "112 ");
    EXPECT_EQ(input->GetConnectedOutput(), nullptr);
    EXPECT_FALSE(pointer->IsEditing());

    // A primary press on a connected input lifts the wire: its output end
    // hangs on the pointer.
    input->Connect(output);
    Press(305, 105, kPointerLeft);
    Tick();
    EXPECT_EQ(TakeLog(), "112 110 ");
    EXPECT_EQ(input->GetConnectedOutput(), nullptr);
    EXPECT_EQ(pointer->GetChosenOutput(), output);
    EXPECT_TRUE(pointer->IsEditing());
    // A click on an agent without a port while editing is an error; a
    // secondary press cancels.
    AgentHandle plain = NewBox(100, 300, 4);
    Press(120, 320, kPointerLeft);
    Tick();
    EXPECT_EQ(TakeLog(), "114 ");
    Press(120, 320, kRight);
    Tick();
    EXPECT_EQ(TakeLog(), "113 ");
    EXPECT_FALSE(pointer->IsEditing());
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(PointerPresses, TheRubberBandSnapsPastTheSnapDistanceAndFive) {
    AgentHandle a = NewBox(100, 100);
    a.GetAgentPointer()->ports.CreateOutputPort(0, "out", "o", Vector2D(5, 5));
    Press(105, 105, kPointerLeft);
    Tick();
    EXPECT_EQ(TakeLog(), "110 ");
    const float snap = theAppHost().GetPortLineSnapDistance();
    // Within the snap distance plus 5 the edit stays (a red band past the
    // warning distance) ...
    MoveHotspotTo(105 + snap + 4, 105);
    Tick();
    EXPECT_TRUE(pointer->IsEditing());
    EXPECT_TRUE(pointer->linesDrawn);
    // ... past it the tick cancels the edit.
    MoveHotspotTo(105 + snap + 6, 105);
    Tick();
    EXPECT_FALSE(pointer->IsEditing());
    EXPECT_EQ(TakeLog(), "113 ");
}

// The band from the chosen port to the hotspot, as drawn: white within the
// warning distance, red past it.
TEST_F(PointerPresses, TheRubberBandTurnsRedPastTheWarningDistance) {
    displaytest::DisplayFixture display;
    // The pointer's gallery and the box's belong to this display: the agents
    // go before the display cleans its galleries up.
    struct AgentsGoFirst {
        AgentHandle& pointer;
        ~AgentsGoFirst() {
            pointer = AgentHandle();
            theAgentManager().KillAllAgents();
            thePointer() = AgentHandle();
        }
    } agentsGoFirst{pointerHandle};
    cameratest::WriteBackground(display, "Wide", 8, 6);
    ASSERT_TRUE(theMainCamera().Create(0, 0, false, display.Window(), "Wide"));
    struct CameraShutDown {
        ~CameraShutDown() { theMainCamera().ShutDown(); }
    } shutDown;
    DisplayEngine& engine = theDisplayEngine();
    AgentHandle a = NewBox(100, 100);
    a.GetAgentPointer()->ports.CreateOutputPort(0, "out", "o", Vector2D(5, 5));
    Press(105, 105, kPointerLeft);
    Tick();
    ASSERT_EQ(TakeLog(), "110 ");

    const float warn = theAppHost().GetPortLineWarnDistance();
    struct Case {
        float beyondWarning;
        std::uint16_t colour;
    } cases[] = {{-2.0f, engine.PackColour(255, 255, 255)}, {2.0f, engine.PackColour(255, 0, 0)}};
    for (const Case& c : cases) {
        MoveHotspotTo(105 + warn + c.beyondWarning, 105);
        Tick();
        ASSERT_TRUE(pointer->IsEditing()) << c.beyondWarning;
        platform::Surface& buffer = *engine.GetDrawBuffer();
        buffer.Fill(0, platform::SurfaceRect{0, 0, buffer.GetWidth(), buffer.GetHeight()});
        for (LineDrawable* line : pointer->GetEntityImage()->GetLines())
            line->Draw();
        engine.UnlockBackBuffer();
        std::set<std::uint16_t> colours;
        for (int y = 0; y < buffer.GetHeight(); ++y)
            for (int x = 0; x < buffer.GetWidth(); ++x)
                if (const std::uint16_t pixel = buffer.GetPixel(x, y))
                    colours.insert(pixel);
        EXPECT_EQ(colours, std::set<std::uint16_t>{c.colour}) << c.beyondWarning;
    }
    Press(105 + warn, 105, kRight);
    Tick();
    EXPECT_EQ(TakeLog(), "113 ");
}

// A pointer holding a chosen port lets go of it before the port is freed
// or loses its owner: no freed port is read afterwards.
TEST_F(PointerPresses, FreeingAChosenPortCancelsTheEditFirst) {
    struct Case {
        const char* what;
        bool chooseInput;
        bool liftWire;  // the chosen output belongs to another agent
        std::function<void(Agent& chosenOwner)> free;
    } cases[] = {
        {"IZAP", true, false, [](Agent& owner) { owner.ports.DestroyInputPort(0); }},
        {"OZAP", false, false, [](Agent& owner) { owner.ports.DestroyOutputPort(0); }},
        {"new input at the index", true, false,
         [](Agent& owner) { owner.ports.CreateInputPort(0, "x", "x", Vector2D(), 1); }},
        {"new output at the index", false, false,
         [](Agent& owner) { owner.ports.CreateOutputPort(0, "x", "x", Vector2D()); }},
        {"kill of the output's owner", false, true,
         [](Agent& owner) {
             AgentHandle dying = owner.selfHandle;
             theAgentManager().KillAgent(dying);
         }},
    };
    for (const Case& c : cases) {
        AgentHandle owner = NewBox(100, 100);
        AgentHandle other = NewBox(300, 100);
        owner.GetAgentPointer()->ports.CreateInputPort(0, "in", "i", Vector2D(5, 5), 1000);
        owner.GetAgentPointer()->ports.CreateOutputPort(0, "out", "o", Vector2D(5, 5));
        if (c.liftWire) {
            other.GetAgentPointer()->ports.CreateInputPort(0, "in", "i", Vector2D(5, 5), 1000);
            other.GetAgentPointer()->ports.GetInputPort(0)->Connect(owner.GetAgentPointer()->ports.GetOutputPort(0));
            Press(305, 105, kPointerLeft);
        } else if (c.chooseInput) {
            Press(105, 105, kPointerLeft);
        } else {
            owner.GetAgentPointer()->ports.DestroyInputPort(0);
            Press(105, 105, kPointerLeft);
        }
        Tick();
        ASSERT_TRUE(pointer->IsEditing()) << c.what;
        TakeLog();
        c.free(*owner.GetAgentPointer());
        EXPECT_FALSE(pointer->IsEditing()) << c.what;
        EXPECT_EQ(pointer->GetChosenInput(), nullptr) << c.what;
        EXPECT_EQ(pointer->GetChosenOutput(), nullptr) << c.what;
        EXPECT_EQ(TakeLog(), "113 ") << c.what;
        // The next tick reads nothing of the port.
        Tick();
        theAgentManager().KillAgent(owner);
        theAgentManager().KillAgent(other);
        theAgentManager().UpdateAllAgents();
        TakeLog();
    }
}

TEST_F(PointerPresses, PickingUpCarryingAndDroppingByMouse) {
    AgentHandle box = NewBox(60, 60, 2 | 4);
    Agent& agent = *box.GetAgentPointer();
    // A secondary press asks the mouseable box to be picked up.
    Press(70, 70, kRight);
    Tick();
    const std::vector<Sent> asked = TakeMessages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, 4);
    AgentMessage message(pointerHandle, box, 4, theZeroSKIVVar, theZeroSKIVVar, 0);
    agent.HandleMessage(message);
    EXPECT_EQ(agent.GetCarrier(), pointerHandle);
    EXPECT_EQ(pointer->GetCarried(), box);
    EXPECT_EQ(agent.movementStatus, movementCarried);
    EXPECT_EQ(TakeLog(), "104 ");

    // It hangs on the pointer by its handle and follows it.
    MoveHotspotTo(150, 80);
    Tick();
    pointer->UpdateFloatingPosition();
    const Vector2D handle = agent.GetPickupHandle(-1);
    EXPECT_EQ(agent.position, Vector2D(pointer->position.x - handle.x, pointer->position.y - handle.y));

    // A primary press while carrying does nothing; a secondary one asks for
    // the drop.
    Press(150, 80, kPointerLeft);
    Press(150, 80, kRight);
    Tick();
    const std::vector<Sent> drop = TakeMessages();
    EXPECT_TRUE(drop.empty());
    Press(150, 80, kRight);
    Tick();
    const std::vector<Sent> drop2 = TakeMessages();
    ASSERT_EQ(drop2.size(), 1u);
    EXPECT_EQ(drop2[0].message, 5);
    // The pointer ignores messages 4 and 5 itself.
    pointer->HandleMessage(AgentMessage(box, pointerHandle, 4, theZeroSKIVVar, theZeroSKIVVar, 0));
    EXPECT_FALSE(pointer->GetCarrier().IsValid());
}

TEST_F(PointerPresses, AHandHolderLeadsThePointerAndALetGoPressTellsIt) {
    auto* creature = new FakeCreature;
    creature->width = creature->height = 50;
    AgentHandle holder = agent_test::RegisterFakeCreature(creature);
    creature->MoveTo(200, 200);
    creature->extremities[3] = Vector2D(210, 260);
    creature->extremities[4] = Vector2D(240, 260);
    pointer->StartHoldingHands(holder);
    EXPECT_EQ(pointer->GetPose(0), 1);
    struct Case {
        int direction;
        Vector2D at;
    } cases[] = {{0, {235, 250}}, {1, {205, 250}}, {2, {235, 250}}, {3, {205, 250}}};
    for (const Case& c : cases) {
        creature->direction = c.direction;
        MoveHotspotTo(600, 600);
        Tick();
        EXPECT_EQ(pointer->position, c.at) << c.direction;
    }
    // A primary press does nothing; a secondary press asks the holder to
    // let go, with the pointer's offset from it.
    AgentHandle box = NewBox(200, 200, 4);
    Press(600, 600, kPointerLeft);
    Tick();
    EXPECT_TRUE(TakeMessages().empty());
    Press(600, 600, kRight);
    Tick();
    const std::vector<Sent> sent = TakeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Sent{14, creature, std::to_string(5.0f), std::to_string(50.0f)}));

    // Another creature taking the hand makes the first let go.
    auto* second = new FakeCreature;
    AgentHandle next = agent_test::RegisterFakeCreature(second);
    pointer->StartHoldingHands(next);
    EXPECT_EQ(creature->letGoCount, 1);
    // A holder that dies leaves the pointer to the mouse again.
    theAgentManager().KillAgent(next);
    MoveHotspotTo(400, 300);
    Tick();
    EXPECT_FALSE(pointer->IsHoldingHands());
    EXPECT_EQ(pointer->GetPose(0), 0);
}

TEST_F(PointerPresses, TheActionReportRunsOnlyWhenTheActionUnderThePointerChanges) {
    auto* creature = new FakeCreature;
    creature->width = creature->height = 50;
    creature->click = 0;
    AgentHandle handle = agent_test::RegisterFakeCreature(creature);
    creature->MoveTo(100, 100);
    MoveHotspotTo(120, 120);
    Tick();
    EXPECT_EQ(TakeLog(), "117 ");
    Tick();  // the logging script ends
    EXPECT_EQ(TakeLog(), "") << "no change, no script";
    Install(kPointerFamily, kPointerGenus, kPointerSpecies, 117, "setv ov00 _p1_");
    Tick();
    EXPECT_EQ(pointer->objectVariables[0].GetInteger(), 0) << "no change, no script";
    creature->click = 2;
    Tick();
    EXPECT_EQ(pointer->objectVariables[0].GetInteger(), 1);
    MoveHotspotTo(600, 600);
    Tick();
    EXPECT_EQ(pointer->objectVariables[0].GetInteger(), 0);
    pointer->objectVariables[0].SetInteger(7);
    Tick();
    EXPECT_EQ(pointer->objectVariables[0].GetInteger(), 7);
}

TEST_F(PointerPresses, HandNamesTheCreaturesWordsThatUsedTheOldName) {
    const int category = 1;  // "hand" in the demo catalogue
    auto* user = new FakeCreature;
    auto* other = new FakeCreature;
    agent_test::RegisterFakeCreature(user);
    agent_test::RegisterFakeCreature(other);
    user->words[{1, category}] = "hand";
    other->words[{1, category}] = "grabber";
    pointer->SetHandName("Paw");
    EXPECT_EQ(pointer->GetHandName(), "Paw");
    EXPECT_EQ(user->GetWord(1, category), "paw");
    EXPECT_EQ(other->GetWord(1, category), "grabber");
}

TEST_F(PointerPresses, TheCameraDropsWhatThePointerCarriesUnlessItMayCarryBetweenMetarooms) {
    for (int may : {0, 1}) {
        AgentHandle box = NewBox(60, 60, 2);
        ASSERT_TRUE(box.GetAgentPointer()->TryToBePickedUp(pointerHandle, theZeroSKIVVar, theZeroSKIVVar));
        pointer->SetMayCarryBetweenMetaRooms(may == 1);
        pointer->DropCarriedAgent();
        EXPECT_EQ(box.GetAgentPointer()->GetCarrier().IsValid(), may == 1) << may;
        if (may == 1)
            box.GetAgentPointer()->TryToBeDropped(pointerHandle, theZeroSKIVVar, theZeroSKIVVar, true);
        TakeLog();
    }
}

}  // namespace
