#pragma once
// A new world with its pointer (made from the demo game's catalogue and
// hand sprite) and the default map, boxes that the pointer can hit, scripts
// that log which pointer event ran, the mouse fed through the input
// manager, and the messages the pointer queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "FakeCreature.h"
#include "agents/AgentMessage.h"
#include "agents/PointerAgent.h"
#include "common/InputManager.h"
#include "common/DirectoryTable.h"
#include "display/MainCamera.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "world/World.h"

namespace pointer_test {

using agent_test::FakeCreature;
using agent_test::TestAgent;

// The pointer's classifier in the demo catalogue.
constexpr int kPointerFamily = 2, kPointerGenus = 1, kPointerSpecies = 1;
// The box kind's classifier.
constexpr int kBoxFamily = 2, kBoxGenus = 8, kBoxSpecies = 3;

// An agent hit anywhere inside its bounding box (edges included).
class Box : public TestAgent {
public:
    explicit Box(const Classifier& kind = Classifier(kBoxFamily, kBoxGenus, kBoxSpecies, 0)) : TestAgent(kind) {
        width = height = 40;
    }
    bool HitTest(const Vector2D& point) override {
        return point.x >= position.x && point.x <= position.x + width && point.y >= position.y &&
               point.y <= position.y + height;
    }
    int ClickAction(int x, int y) override {
        AdvanceClickCycle();
        return clickAction;
    }
};

struct Sent {
    int message;
    Agent* to;
    std::string p1, p2;
    bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    return out << sent.message << " to " << sent.to << " (" << sent.p1 << ", " << sent.p2 << ")";
}

class PointerWorld : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        theDirectoryTable().SetDirectory(IMAGES_DIR, OMB_SOURCE_DIR "/content/demo/Images/");
        world = host.world.get();
        world->Init();
        ASSERT_TRUE(thePointer().IsPointerAgent());
        pointerHandle = thePointer();
        pointer = &pointerHandle.GetPointerAgent();
        pointer->objectVariables[99].SetString("");
        for (int event : {101, 102, 103, 104, 105, 110, 111, 112, 113, 114, 116, 117})
            LogPointerEvent(event);
    }

    // The host's own: empty at the start of each test.
    InputManager& Input() { return host.GetInputManager(); }

    // The pointer's script of the event for its own classifier, or for the
    // given one, appends the event's number to the pointer's OV99, in its
    // first instruction.
    void LogPointerEvent(int event, int family = kPointerFamily, int genus = kPointerGenus,
                         int species = kPointerSpecies) {
        Install(family, genus, species, event, "adds ov99 \"" + std::to_string(event) + " \"");
    }
    std::string TakeLog() {
        std::string log = pointer->objectVariables[99].GetString();
        pointer->objectVariables[99].SetString("");
        return log;
    }

    // The window point that shows a world point.
    static void WindowPoint(const Vector2D& world, int& x, int& y) {
        Vector2D point = world;
        theMainCamera().WorldToScreen(point);
        x = static_cast<int>(point.x);
        y = static_cast<int>(point.y);
    }
    // The mouse puts the hotspot at the world point.
    void MoveHotspotTo(float wx, float wy) {
        int x = 0, y = 0;
        WindowPoint(Vector2D(wx - pointer->GetHotspot().x, wy - pointer->GetHotspot().y), x, y);
        Input().AddMouseMove(x, y);
    }
    void Press(float wx, float wy, int button) {
        MoveHotspotTo(wx, wy);
        Input().AddMouseDown(Input().GetMouseX(), Input().GetMouseY(), button);
    }
    // One update of the pointer with this tick's events, then the next tick.
    void Tick() {
        pointer->Update();
        Input().FlushEventBuffer();
    }

    std::vector<Sent> TakeMessages() {
        std::vector<Sent> sent;
        AgentMessage message;
        while (world->GetNextMessage(message)) {
            EXPECT_EQ(message.from, pointerHandle);
            sent.push_back({message.message, message.to.GetAgentPointer(), Text(message.p1), Text(message.p2)});
        }
        return sent;
    }
    static std::string Text(const SKIVVar& var) {
        if (var.GetType() == SKIVVar::typeFloat)
            return std::to_string(var.GetFloat());
        return std::to_string(var.GetInteger());
    }

    // A box at the world point, registered.
    static AgentHandle NewBox(float x, float y, int attributes = 0) {
        AgentHandle box = agent_test::Register(new Box);
        box.GetAgentPointer()->MoveTo(x, y);
        box.GetAgentPointer()->SetAttributes(attributes);
        return box;
    }

    World* world = nullptr;
    AgentHandle pointerHandle;
    PointerAgent* pointer = nullptr;
};

}  // namespace pointer_test
