// One agent carrying another: who may pick up whom, the carrying chain,
// where a carried agent hangs, the scripts of picking up and letting go,
// drops that float or are thrown, refused drops, and the ties that a kill
// breaks.
#include <gtest/gtest.h>

#include "PointerTestSupport.h"
#include "agents/AttributeFlags.h"

using namespace pointer_test;

namespace {

class Carrying : public PointerWorld {
protected:
    void SetUp() override {
        PointerWorld::SetUp();
        // The box logs its own pick-up and drop scripts; the pointer logs its
        // scripts for the box.
        for (int event : {4, 5, 124, 125})
            Install(kBoxFamily, kBoxGenus, kBoxSpecies, event, "adds ov99 \"" + std::to_string(event) + " \"");
        for (int event : {104, 105})
            LogPointerEvent(event, kBoxFamily, kBoxGenus, kBoxSpecies);
    }
    static AgentHandle Carryable(float x, float y, int attributes) {
        AgentHandle box = NewBox(x, y, attributes);
        box.GetAgentPointer()->objectVariables[99].SetString("");
        return box;
    }
    static std::string Log(AgentHandle& agent) {
        std::string log = agent.GetAgentPointer()->objectVariables[99].GetString();
        agent.GetAgentPointer()->objectVariables[99].SetString("");
        return log;
    }
    static bool PickUp(AgentHandle& agent, AgentHandle& picker) {
        return agent.GetAgentPointer()->TryToBePickedUp(picker, theZeroSKIVVar, theZeroSKIVVar);
    }
};

TEST_F(Carrying, EachKindOfPickerTakesOnlyWhatItMay) {
    enum Picker { pointerPicker, creaturePicker, vehiclePicker, plainPicker };
    struct Case {
        Picker picker;
        int attributes, permissions;
        bool taken;
    } cases[] = {
        {pointerPicker, attributeMouseable, 0, true},
        {pointerPicker, attributeCarryable, permissionPickUp, false},
        {creaturePicker, 0, permissionPickUp, true},
        {creaturePicker, attributeCarryable | attributeMouseable, 0, false},
        {vehiclePicker, 0, 0, true},
        {plainPicker, attributeCarryable, 0, true},
        {plainPicker, attributeMouseable, permissionPickUp, false},
    };
    for (const Case& c : cases) {
        AgentHandle picker;
        if (c.picker == pointerPicker) {
            picker = pointerHandle;
        } else if (c.picker == creaturePicker) {
            picker = agent_test::RegisterFakeCreature(new FakeCreature);
        } else {
            picker = NewBox(300, 60);
            if (c.picker == vehiclePicker)
                picker.GetAgentPointer()->typeWord |= agentTypeVehicle;
        }
        AgentHandle box = Carryable(60, 60, c.attributes);
        box.GetAgentPointer()->permissions = c.permissions;
        EXPECT_EQ(PickUp(box, picker), c.taken) << c.picker << " " << c.attributes;
        EXPECT_EQ(box.GetAgentPointer()->GetCarrier() == picker, c.taken) << c.picker;
        EXPECT_EQ(picker.GetAgentPointer()->GetCarried() == box, c.taken) << c.picker;
        EXPECT_EQ(box.GetAgentPointer()->movementStatus, c.taken ? movementCarried : movementAutonomous);
        // A null picker changes nothing.
        AgentHandle none;
        EXPECT_FALSE(PickUp(box, none));
        box.GetAgentPointer()->TryToBeDropped(picker, theZeroSKIVVar, theZeroSKIVVar, true);
        if (picker != pointerHandle)
            theAgentManager().KillAgent(picker);
        theAgentManager().KillAgent(box);
        theAgentManager().UpdateAllAgents();
    }
}

TEST_F(Carrying, NothingPicksUpWhatCarriesItDirectlyOrThroughAChain) {
    AgentHandle a = Carryable(60, 60, attributeCarryable);
    AgentHandle b = Carryable(60, 60, attributeCarryable);
    AgentHandle c = Carryable(60, 60, attributeCarryable);
    ASSERT_TRUE(PickUp(b, a));
    ASSERT_TRUE(PickUp(c, b));
    EXPECT_FALSE(PickUp(a, b)) << "its carrier";
    EXPECT_FALSE(PickUp(a, c)) << "its carrier's carrier";
    EXPECT_FALSE(Agent::IsNotCarryingChainOf(a, a));
    EXPECT_TRUE(Agent::IsNotCarryingChainOf(c, a));
    // A loop of carriers that skip the test (creatures, the pointer) does
    // not hold the walk.
    AgentHandle x = Carryable(60, 60, 0);
    AgentHandle y = Carryable(60, 60, 0);
    x.GetAgentPointer()->carrier = y;
    y.GetAgentPointer()->carrier = x;
    EXPECT_FALSE(Agent::IsNotCarryingChainOf(a, x));
    x.GetAgentPointer()->carrier = AgentHandle();
    y.GetAgentPointer()->carrier = AgentHandle();
}

TEST_F(Carrying, PickingUpHangsTheAgentByItsHandleAndRunsTheScripts) {
    AgentHandle carrier = Carryable(100, 100, 0);
    AgentHandle box = Carryable(60, 60, attributeCarryable);
    Agent& agent = *box.GetAgentPointer();
    agent.velocity = Vector2D(3, 4);
    ASSERT_TRUE(PickUp(box, carrier));
    // The default handle is a quarter of the way down the middle.
    EXPECT_EQ(agent.position, Vector2D(100 - 20, 100 - 10));
    EXPECT_EQ(agent.velocity, Vector2D());
    EXPECT_FALSE(agent.unplaced);
    EXPECT_EQ(Log(carrier), "124 ");
    EXPECT_EQ(Log(box), "4 ");
    // The carried agent follows its carrier.
    carrier.GetAgentPointer()->MoveTo(200, 150);
    agent.HandleMovementWhenCarried();
    EXPECT_EQ(agent.position, Vector2D(200 - 20, 150 - 10));

    // Another carrier takes it: the old one lets go first (5 from it), then
    // the new one's pick-up (4 from it).
    AgentHandle second = Carryable(300, 100, 0);
    ASSERT_TRUE(PickUp(box, second));
    EXPECT_EQ(Log(carrier), "125 ");
    EXPECT_EQ(Log(second), "124 ");
    EXPECT_EQ(Log(box), "5 4 ");
    EXPECT_FALSE(carrier.GetAgentPointer()->GetCarried().IsValid());
    EXPECT_FALSE(PickUp(box, second)) << "already its carrier";
    // A carrier holds one agent at a time.
    AgentHandle other = Carryable(60, 60, attributeCarryable);
    EXPECT_FALSE(PickUp(other, second));
}

TEST_F(Carrying, DroppedAgentsFloatAgainOrAreThrownByThePointer) {
    // A floatable agent returns to floating where it was dropped.
    AgentHandle floater = Carryable(60, 60, attributeFloatable | attributeMouseable);
    Agent& f = *floater.GetAgentPointer();
    ASSERT_EQ(f.movementStatus, movementFloating);
    ASSERT_TRUE(PickUp(floater, pointerHandle));
    MoveHotspotTo(150, 80);
    Tick();
    pointer->UpdateFloatingPosition();
    const Vector2D dropped = f.position;
    ASSERT_TRUE(f.TryToBeDropped(pointerHandle, theZeroSKIVVar, theZeroSKIVVar, false));
    EXPECT_EQ(f.movementStatus, movementFloating);
    Vector2D offset = dropped;
    theMainCamera().WorldToScreen(offset);
    EXPECT_EQ(f.floatOffset, offset);
    EXPECT_EQ(f.velocity, Vector2D());
    EXPECT_EQ(TakeLog(), "104 105 ");

    // A box that suffers collisions leaves the pointer with the mouse's
    // velocity.
    AgentHandle box = Carryable(60, 60, attributeSufferCollisions | attributeMouseable);
    ASSERT_TRUE(PickUp(box, pointerHandle));
    for (int x : {100, 110, 120, 130}) {
        Input().AddMouseMove(x, 50);
        Input().FlushEventBuffer();
    }
    const Vector2D throwing(Input().GetMouseVelocityX(), Input().GetMouseVelocityY());
    ASSERT_NE(throwing, Vector2D());
    ASSERT_TRUE(box.GetAgentPointer()->TryToBeDropped(pointerHandle, theZeroSKIVVar, theZeroSKIVVar, true));
    EXPECT_EQ(box.GetAgentPointer()->velocity, throwing);
    EXPECT_EQ(box.GetAgentPointer()->movementStatus, movementAutonomous);
}

TEST_F(Carrying, AnUnforcedDropOutsideTheRoomsIsRefusedOnlyByThePointer) {
    // Far outside every room of the default map, and held to the rooms.
    AgentHandle box = Carryable(-5000, -5000, attributeMouseable | attributeCarryable | attributeSufferCollisions);
    Agent& agent = *box.GetAgentPointer();
    agent.SetClickCycle(0, 1, 2);
    agent.AdvanceClickCycle();
    ASSERT_TRUE(PickUp(box, pointerHandle));
    agent.MoveTo(-5000, -5000);
    const int cycle = agent.clickCycleIndex;
    EXPECT_FALSE(agent.TryToBeDropped(pointerHandle, theZeroSKIVVar, theZeroSKIVVar, false));
    EXPECT_EQ(agent.GetCarrier(), pointerHandle);
    EXPECT_NE(agent.clickCycleIndex, cycle) << "the click that asked is given back";
    // Forced, it goes.
    EXPECT_TRUE(agent.TryToBeDropped(pointerHandle, theZeroSKIVVar, theZeroSKIVVar, true));
    EXPECT_FALSE(agent.GetCarrier().IsValid());
    EXPECT_FALSE(agent.TryToBeDropped(pointerHandle, theZeroSKIVVar, theZeroSKIVVar, true)) << "carried by none";

    // Any other carrier lets go anywhere.
    AgentHandle carrier = Carryable(-5000, -5000, 0);
    ASSERT_TRUE(PickUp(box, carrier));
    EXPECT_TRUE(agent.TryToBeDropped(carrier, theZeroSKIVVar, theZeroSKIVVar, false));
    EXPECT_FALSE(agent.GetCarrier().IsValid());
}

TEST_F(Carrying, AKillLetsGoOfBothEndsOfACarry) {
    AgentHandle carrier = Carryable(100, 100, attributeCarryable);
    AgentHandle box = Carryable(60, 60, attributeCarryable);
    AgentHandle top = Carryable(60, 60, 0);
    ASSERT_TRUE(PickUp(box, carrier));
    ASSERT_TRUE(PickUp(carrier, top));
    Log(box);
    Log(top);
    // The carrier dies: what it carries is dropped (script 5 from the dying
    // carrier), and its own carrier lets it go (125).
    theAgentManager().KillAgent(carrier);
    EXPECT_FALSE(box.GetAgentPointer()->GetCarrier().IsValid());
    EXPECT_EQ(box.GetAgentPointer()->movementStatus, movementAutonomous);
    EXPECT_EQ(Log(box), "5 ");
    EXPECT_FALSE(top.GetAgentPointer()->GetCarried().IsValid());
    EXPECT_EQ(Log(top), "125 ");
}

}  // namespace
