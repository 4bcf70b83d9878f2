// A creature in touch with the pointer and other agents: the pointer's
// pick-up taken as hand holding by "engine_creature_pickup_status", the hand
// holding itself (its refusals, its step after the pointer, HHLD and NOHH),
// and what the creature sees of agents carried in cabins.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CreatureBodyTestSupport.h"
#include "agents/AgentMessage.h"
#include "agents/AttributeFlags.h"
#include "agents/EventScriptNumbers.h"
#include "agents/PointerAgent.h"
#include "common/FilePath.h"
#include "common/InputManager.h"
#include "creature/LifeFaculty.h"
#include "display/MainCamera.h"
#include "skiv/MachineTestSupport.h"
#include "skiv/MacroScript.h"
#include "world/DefaultMap.h"

using namespace creature_body_test;

namespace {

constexpr int kPickupMessage = 4;
constexpr int kOpenAirCabin = 512;
constexpr int kHoldingHandsClick = 14;
// The lower right room of the default map; its floor lies at 500.
constexpr float kFloorX = 300.0f;
constexpr float kFloorY = 495.0f;

class CreatureContact : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
        cbf::WriteFile(Folder(IMAGES_DIR) / "box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
        std::filesystem::copy_file(std::filesystem::path(OMB_SOURCE_DIR) / "content/demo/Images/hand.s16",
                                   Folder(IMAGES_DIR) / "hand.s16");
        BuildDefaultMap(TheWorld().GetMap(), "contact");
        thePointer() = theAgentManager().CreatePointer();
        ASSERT_TRUE(thePointer().IsPointerAgent());
    }
    void TearDown() override {
        thePointer() = AgentHandle();
        BodyTest::TearDown();
    }

    InputManager& Input() { return host.GetInputManager(); }
    static PointerAgent& Pointer() { return thePointer().GetPointerAgent(); }
    // What the program takes from "engine_creature_pickup_status".
    void SetPickupStatus(int status) { host.creaturePickupStatus = status; }
    // A box at the world point, 10 x 10, of the given attributes.
    static Agent& Box(float x, float y, int attributes = 0) {
        AgentHandle box = theAgentManager().CreateSimpleAgent(2, 8, 1, FilePath("box.s16", IMAGES_DIR), 1, 0, 500);
        EXPECT_TRUE(box.IsValid());
        Agent& agent = *box.GetAgentPointer();
        agent.SetAttributes(attributes);
        agent.MoveTo(x, y);
        return agent;
    }
    // A made creature standing at rest on the floor of the lower right room.
    Creature& Resting() {
        Creature& made = Made();
        made.SetAttributes(192);
        made.MoveFootTo(kFloorX, kFloorY);
        made.WakePhysics();
        for (int tick = 0; tick < 60 && !made.atRest; ++tick)
            made.Update();
        EXPECT_TRUE(made.atRest);
        return made;
    }
    static void Pickup(Creature& creature, const AgentHandle& from) {
        AgentMessage message;
        message.from = from;
        message.message = kPickupMessage;
        creature.HandlePickup(message);
    }
    // The mouse at the world x on the creature's floor.
    void MouseAt(float worldX) {
        Vector2D point(worldX, kFloorY);
        theMainCamera().WorldToScreen(point);
        Input().AddMouseMove(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    // The event of the script the creature's machine runs next, or -1.
    static int StartedEvent(Creature& creature) {
        const MacroScript* script = creature.machine.GetScript();
        return script ? static_cast<int>(script->GetClassifier().Event()) : -1;
    }
    static std::string Run(const std::string& source) {
        const machine_test::RunResult result = machine_test::RunScript(source);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.output;
    }
};

}  // namespace

// Without a Shift key held (none is, headless), statuses 1, 2 and 3 take the
// pointer's pick-up as hand holding; the others, and another agent's pick-up,
// pick the creature up.
TEST_F(CreatureContact, ThePickupStatusDecidesWhetherThePointerHoldsHands) {
    struct Case {
        int status;
        bool fromPointer;
        bool holdsHands;
    } cases[] = {
        {0, true, false}, {1, true, true}, {2, true, true}, {3, true, true}, {4, true, false}, {1, false, false},
    };
    for (const Case& c : cases) {
        SetPickupStatus(c.status);
        Creature& creature = Made();
        creature.SetAttributes(attributeMouseable | attributeCarryable);
        const AgentHandle from = c.fromPointer ? thePointer() : Box(100.0f, 100.0f).selfHandle;
        Pickup(creature, from);
        EXPECT_EQ(creature.holdingHands, c.holdsHands) << c.status << " " << c.fromPointer;
        EXPECT_EQ(Pointer().GetHandHolder() == creature.selfHandle, c.holdsHands) << c.status;
        EXPECT_EQ(creature.GetCarrier() == thePointer(), c.fromPointer && !c.holdsHands) << c.status;
        theAgentManager().KillAllAgents();
        thePointer() = theAgentManager().CreatePointer();
    }
}

TEST_F(CreatureContact, HoldingHandsMakesAZombieThatHhldNamesAndNohhLetsGo) {
    Install(4, 1, 1, eventStartHoldHands, "outs \"start\"");
    Install(4, 1, 1, eventStopHoldHands, "outs \"stop\"");
    Creature& creature = Made();
    const std::string id = std::to_string(creature.uniqueId);
    const std::string held = "doif hhld eq null outs \"none\" else targ hhld outv unid endi";
    EXPECT_EQ(Run(held), "none");

    SetPickupStatus(1);
    Pickup(creature, thePointer());
    EXPECT_TRUE(creature.holdingHands);
    EXPECT_TRUE(creature.updateEveryTick);
    EXPECT_EQ(creature.GetLifeFaculty().GetState(), LifeFaculty::kZombie);
    EXPECT_EQ(creature.clickAction, kHoldingHandsClick);
    EXPECT_EQ(StartedEvent(creature), eventStartHoldHands);
    EXPECT_EQ(Run(held), id);
    // A second start while holding runs no script again.
    creature.machine.StopScriptExecuting();
    Pickup(creature, thePointer());
    EXPECT_EQ(StartedEvent(creature), -1);

    EXPECT_EQ(Run("targ null nohh outs \"ok\""), "ok");
    EXPECT_TRUE(machine_test::RunScript("targ pntr nohh").failed);
    Run("targ agnt " + id + " nohh");
    EXPECT_FALSE(creature.holdingHands);
    EXPECT_FALSE(creature.updateEveryTick);
    EXPECT_EQ(creature.GetLifeFaculty().GetState(), LifeFaculty::kAwake);
    EXPECT_EQ(StartedEvent(creature), eventStopHoldHands);
    EXPECT_EQ(Run(held), "none");
    // Stopping again does nothing.
    creature.machine.StopScriptExecuting();
    Run("targ agnt " + id + " nohh");
    EXPECT_EQ(StartedEvent(creature), -1);
}

TEST_F(CreatureContact, OnlyAnAwakeCreatureOutsideVehiclesHoldsHands) {
    SetPickupStatus(1);
    Creature& asleep = Made();
    asleep.GetLifeFaculty().SetAsleep(true);
    Pickup(asleep, thePointer());
    EXPECT_FALSE(asleep.holdingHands);

    Creature& carried = Made();
    carried.movementStatus = movementInVehicle;
    Pickup(carried, thePointer());
    EXPECT_FALSE(carried.holdingHands);
    carried.movementStatus = movementAutonomous;

    Creature& dead = Made();
    dead.GetLifeFaculty().Die(true);
    Pickup(dead, thePointer());
    EXPECT_FALSE(dead.holdingHands);
    EXPECT_FALSE(Pointer().GetHandHolder().IsValid());
}

// Past 30 pixels from the down foot the body walks 5 pixels towards the
// mouse on each update; within them it stands in its holding gait; a body
// off the floor does not follow.
TEST_F(CreatureContact, AHandHolderFollowsTheMouseAlongTheFloor) {
    SetPickupStatus(1);
    Creature& creature = Resting();
    Pickup(creature, thePointer());
    ASSERT_TRUE(creature.holdingHands);
    const float foot = creature.downFootPosition.x;

    MouseAt(foot + 30.0f);
    creature.Update();
    EXPECT_TRUE(creature.holdGait);
    EXPECT_FLOAT_EQ(creature.downFootPosition.x, foot);

    MouseAt(foot + 31.0f);
    creature.Update();
    EXPECT_FALSE(creature.holdGait);
    EXPECT_EQ(creature.view, 2);
    EXPECT_NEAR(creature.downFootPosition.x, foot + 5.0f, 0.01f);

    MouseAt(creature.downFootPosition.x - 60.0f);
    const float before = creature.downFootPosition.x;
    creature.Update();
    EXPECT_EQ(creature.view, 3);
    EXPECT_NEAR(creature.downFootPosition.x, before - 5.0f, 0.01f);

    // Lifted above the floor, it falls straight down.
    const float falling = creature.downFootPosition.x;
    creature.MoveFootTo(falling, kFloorY - 60.0f);
    creature.WakePhysics();
    creature.Update();
    ASSERT_FALSE(creature.atRest);
    EXPECT_NEAR(creature.downFootPosition.x, falling, 0.01f);
}

TEST_F(CreatureContact, APointerThatLetGoEndsTheHoldOnTheNextUpdate) {
    SetPickupStatus(1);
    Creature& creature = Made();
    Pickup(creature, thePointer());
    ASSERT_TRUE(creature.holdingHands);
    Pointer().StopHoldingHands();
    creature.Update();
    EXPECT_FALSE(creature.holdingHands);
    EXPECT_EQ(creature.GetLifeFaculty().GetState(), LifeFaculty::kAwake);
}

// A closed cabin walls its passengers off from those outside it; an open-air
// one does not, but a closed cabin around it still does.
TEST_F(CreatureContact, CabinsDecideWhatTheCreatureSees) {
    Creature& creature = Resting();
    creature.range = 1000.0f;
    const float y = kFloorY - 10.0f;
    Agent& closed = Box(200.0f, y, 0);
    Agent& open = Box(210.0f, y, kOpenAirCabin);
    const auto carry = [](Agent& agent, Agent& vehicle) {
        agent.movementStatus = movementInVehicle;
        agent.carrier = vehicle.selfHandle;
    };
    Agent& outside = Box(330.0f, y);
    Agent& inClosed = Box(340.0f, y);
    carry(inClosed, closed);
    Agent& inOpen = Box(350.0f, y);
    carry(inOpen, open);
    Agent& invisible = Box(360.0f, y, attributeInvisible);
    Agent& high = Box(370.0f, creature.position.y - creature.height - 20.0f);
    EXPECT_TRUE(creature.CanSee(outside.selfHandle));
    EXPECT_FALSE(creature.CanSee(inClosed.selfHandle));
    EXPECT_TRUE(creature.CanSee(inOpen.selfHandle));
    EXPECT_FALSE(creature.CanSee(invisible.selfHandle));
    EXPECT_FALSE(creature.CanSee(high.selfHandle));

    // The open-air cabin carried in the closed one.
    carry(open, closed);
    EXPECT_FALSE(creature.CanSee(inOpen.selfHandle));
    carry(creature, closed);
    EXPECT_TRUE(creature.CanSee(inOpen.selfHandle));
    EXPECT_TRUE(creature.CanSee(inClosed.selfHandle));
    EXPECT_FALSE(creature.CanSee(outside.selfHandle));
    creature.movementStatus = movementAutonomous;
    creature.carrier = AgentHandle();
}
