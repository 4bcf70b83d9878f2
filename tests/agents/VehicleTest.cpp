// Vehicles over generated sprites: the cabin, boarding placement and
// planes, capacity, leaving, passengers moved with the vehicle, the kill,
// the cabin and passenger commands and their errors.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/AgentMessage.h"
#include "agents/EventScriptNumbers.h"
#include "agents/SimpleAgent.h"
#include "agents/Vehicle.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "support/CompoundSprites.h"
#include "support/SpriteWriter.h"
#include "world/World.h"

using namespace agent_test;

namespace {

FilePath VehicleImages(const std::string& name) { return FilePath(name + ".s16", IMAGES_DIR); }

class Vehicles : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        compound_sprites::WriteAll(temp.Path() / "Images");
        temp.Write("Images/box.s16", sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0x7bef),
                                                                sprite_writer::Filled(59, 10, 0x7bef),
                                                                sprite_writer::Filled(58, 10, 0x7bef)}));
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        vehicle = theAgentManager().CreateVehicle(2, 7, 1, VehicleImages("cart"), 1, 0, 3000);
        vehicle.GetAgent().MoveTo(100.0f, 100.0f);
    }

    Vehicle& Cart() { return vehicle.GetVehicle(); }
    AgentHandle Box(float x, float y, int pose = 0, int species = 1) {
        AgentHandle box = theAgentManager().CreateSimpleAgent(2, 8, species, VehicleImages("box"), 3, 0, 500);
        box.GetAgent().SetPose(pose, 0);
        box.GetAgent().MoveTo(x, y);
        return box;
    }
    // Boarding as the pick-up rules do it: asked, then taken.
    bool Board(AgentHandle& box) {
        if (!Cart().CanStartCarrying(box))
            return false;
        Cart().StartCarrying(box);
        return true;
    }
    std::string Output(const std::string& source) {
        machine_test::ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << run.CompileError();
        run.Start(vehicle);
        run.machine.SetTarg(vehicle);
        machine_test::RunResult result = run.Update(-1);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.failed ? result.error : result.output;
    }

    AgentHandle vehicle;
};

TEST_F(Vehicles, ANewVehicleHasPartZerosCabinAndOnlyGreedyCabin) {
    EXPECT_EQ(Cart().typeWord, 25);
    EXPECT_EQ(Cart().attributes, 8);
    EXPECT_EQ(Output("outv attr outs \" \" outv cabl outs \" \" outv cabt outs \" \" outv cabr outs \" \" outv cabb "
                     "outs \" \" outv cabp outs \" \" outv cabv"),
              "8 0 0 60 40 1 -1");
    FloatRect cabin;
    cabin.left = -3.7f;
    cabin.right = 3.7f;
    Cart().SetCabin(cabin);
    EXPECT_EQ(Output("outv cabl outs \" \" outv cabr"), "-3 3");
    Output("cabn 1 2 50 30 cabw 3 cabv 7 cabp 4");
    EXPECT_EQ(Output("outv cabl outs \" \" outv cabt outs \" \" outv cabr outs \" \" outv cabb outs \" \" outv cabp "
                     "outs \" \" outv cabv"),
              "1 2 50 30 4 7");
    EXPECT_EQ(Cart().GetCabinCapacity(), 3);

    AgentHandle compound = theAgentManager().CreateCompoundAgent(2, 6, 1, VehicleImages("panel"), 3, 0, 10);
    machine_test::ScriptRun run("outv cabl");
    run.Start(compound);
    run.machine.SetTarg(compound);
    machine_test::RunResult result = run.Update(-1);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error.find(machine_test::ScriptTest::SkivText(22)), 0u) << result.error;
}

TEST_F(Vehicles, BoardingPlacesPassengersAndCapacityPlanesThem) {
    // Inside with a pixel to spare: stays. Centre inside: clamped. Centre
    // outside: centred, standing a pixel above the floor.
    AgentHandle inside = Box(120.0f, 110.0f);
    AgentHandle straddling = Box(97.0f, 133.0f);
    AgentHandle outside = Box(300.0f, 300.0f);
    Output("cabw 3");
    for (AgentHandle* box : {&inside, &straddling, &outside})
        ASSERT_TRUE(Board(*box));
    EXPECT_EQ(inside.GetAgent().position, Vector2D(120.0f, 110.0f));
    EXPECT_EQ(straddling.GetAgent().position, Vector2D(101.0f, 129.0f));
    EXPECT_EQ(outside.GetAgent().position, Vector2D(125.0f, 129.0f));
    EXPECT_EQ(inside.GetAgent().movementStatus, movementInVehicle);
    EXPECT_TRUE(inside.GetAgent().carrier == vehicle);
    std::vector<int> planes;
    for (AgentHandle* box : {&inside, &straddling, &outside})
        planes.push_back(box->GetAgent().GetPlane(0));
    EXPECT_EQ(planes, (std::vector<int>{3001, 3002, 3003}));
    AgentHandle fourth = Box(120.0f, 110.0f);
    EXPECT_FALSE(Cart().CanStartCarrying(fourth));

    // Dropping the middle one keeps the order; a plane change re-planes them.
    Cart().DropPassenger(straddling);
    EXPECT_EQ(straddling.GetAgent().movementStatus, movementAutonomous);
    EXPECT_TRUE(straddling.GetAgent().carrier.IsNull());
    EXPECT_EQ(straddling.GetAgent().GetPlane(0), 500);
    Output("cabp 1");
    EXPECT_EQ(inside.GetAgent().GetPlane(0), 3001);
    EXPECT_EQ(outside.GetAgent().GetPlane(0), 3002);
    // Leaving twice changes nothing.
    Cart().StopCarrying(straddling);
    EXPECT_EQ(Cart().GetPassengers().size(), 2u);
}

TEST_F(Vehicles, OnlyAgentsNarrowerThanTheCabinByTwoFit) {
    AgentHandle wide = Box(100.0f, 100.0f, 1);    // the cabin's 60 less 1
    AgentHandle narrow = Box(100.0f, 100.0f, 2);  // 2 narrower
    EXPECT_FALSE(Cart().CanStartCarrying(wide));
    EXPECT_TRUE(Cart().CanStartCarrying(narrow));
    // Capacity 0: everyone on one plane.
    AgentHandle a = Box(110.0f, 110.0f);
    AgentHandle b = Box(120.0f, 110.0f);
    ASSERT_TRUE(Board(a));
    ASSERT_TRUE(Board(b));
    EXPECT_EQ(a.GetAgent().GetPlane(0), 3001);
    EXPECT_EQ(b.GetAgent().GetPlane(0), 3001);
}

TEST_F(Vehicles, PassengersMoveWithTheVehicleAndLeaveWhenItIsKilled) {
    std::vector<AgentHandle> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(Box(105.0f + 12.0f * i, 110.0f, 0, i + 1));
        ASSERT_TRUE(Board(boxes.back()));
    }
    Cart().MoveBy(10.0f, -5.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes[i].GetAgent().position, Vector2D(115.0f + 12.0f * i, 105.0f)) << i;
    Cart().MoveTo(110.0f, 95.0f);
    EXPECT_EQ(boxes[0].GetAgent().position, Vector2D(115.0f, 105.0f)) << "moving to where it is moves nobody";

    // EPAS visits the last boarded first.
    EXPECT_EQ(Output("epas 0 0 0 outv spcs next"), "321");
    EXPECT_EQ(Output("epas 2 8 2 outv spcs next"), "2");
    Output("dpas 2 8 2");
    EXPECT_EQ(Output("epas 0 0 0 outv spcs next"), "31");

    theAgentManager().KillAgent(vehicle);
    for (AgentHandle& box : boxes) {
        EXPECT_TRUE(box.GetAgent().carrier.IsNull());
        EXPECT_EQ(box.GetAgent().movementStatus, movementAutonomous);
    }
}

TEST_F(Vehicles, EveryWayOutIsAForcedDropThatRunsThePassengersVehicleDropScript) {
    // The script's first instruction runs at once: it keeps FROM in OV01.
    Install(2, 8, 0, eventVehicleDrop, "seta ov01 from");
    // (A killed vehicle's handle reads as null once the kill is over.)
    const auto droppedFromCart = [&](AgentHandle& box, bool cartAlive = true) {
        Agent& agent = box.GetAgent();
        return agent.objectVariables[1].GetType() == SKIVVar::typeAgent &&
               (!cartAlive || agent.objectVariables[1].GetAgent() == vehicle) && agent.carrier.IsNull() &&
               agent.movementStatus == movementAutonomous;
    };
    AgentHandle rpas = Box(110.0f, 110.0f, 0, 1);
    AgentHandle dpas = Box(120.0f, 110.0f, 0, 2);
    AgentHandle kill = Box(130.0f, 110.0f, 0, 3);
    for (AgentHandle* box : {&rpas, &dpas, &kill})
        ASSERT_TRUE(Board(*box));
    Output("rpas targ agnt " + std::to_string(rpas.GetAgent().uniqueId));
    EXPECT_TRUE(droppedFromCart(rpas));
    Output("dpas 2 8 2");
    EXPECT_TRUE(droppedFromCart(dpas));
    EXPECT_EQ(Cart().GetPassengers().size(), 1u);
    theAgentManager().KillAgent(vehicle);
    EXPECT_TRUE(droppedFromCart(kill, false));
}

TEST_F(Vehicles, ACabinRoomIsThePassengersRoom) {
    AgentHandle box = Box(110.0f, 110.0f);
    int mapRoom = -5;
    const bool onMap = box.GetAgent().GetRoomID(mapRoom);
    ASSERT_TRUE(Board(box));
    ASSERT_EQ(box.GetAgent().position, Vector2D(110.0f, 110.0f));
    // No cabin room: the map's room under the passenger, as before boarding.
    int room = -5;
    EXPECT_EQ(box.GetAgent().GetRoomID(room), onMap);
    EXPECT_EQ(room, mapRoom);
    Output("cabv 7");
    EXPECT_TRUE(box.GetAgent().GetRoomID(room));
    EXPECT_EQ(room, 7);
}

TEST_F(Vehicles, SpasQueuesStopHoldingHandsThenPickup) {
    AgentHandle box = Box(110.0f, 110.0f);
    AgentMessage message;
    Output("spas targ agnt " + std::to_string(box.GetAgent().uniqueId));
    std::vector<int> numbers;
    while (TheWorld().GetNextMessage(message)) {
        EXPECT_TRUE(message.to == box);
        EXPECT_TRUE(message.from == vehicle);
        numbers.push_back(message.message);
    }
    EXPECT_EQ(numbers, (std::vector<int>{14, 4}));
    Output("spas targ null rpas targ null");
    EXPECT_FALSE(TheWorld().GetNextMessage(message));
}

TEST_F(Vehicles, PassengersFallToTheCabinFloor) {
    AgentHandle box = Box(120.0f, 105.0f);
    ASSERT_TRUE(Board(box));
    Agent& passenger = box.GetAgent();
    passenger.attributes = 128;
    passenger.elasticityFactor = 0.0f;
    for (int tick = 0; tick < 100 && !passenger.atRest; ++tick)
        passenger.HandleMovementWhenInVehicle();
    EXPECT_TRUE(passenger.atRest);
    // Its bottom row lies on the cabin's floor.
    EXPECT_NEAR(passenger.position.y + passenger.height - 1.0f, 140.0f, 0.2f);
    EXPECT_EQ(passenger.position.x, 120.0f);
}

TEST_F(Vehicles, APassengersMovesAreTestedAgainstTheCabinWhereTheVehicleStands) {
    // The cart at (100, 100) with a cabin of 0..300 across and down: 100..400
    // in the world.
    Output("cabn 0 0 300 300");
    AgentHandle box = Box(150.0f, 150.0f);
    ASSERT_TRUE(Board(box));
    Agent& passenger = box.GetAgent();
    ASSERT_EQ(passenger.position, Vector2D(150.0f, 150.0f));
    EXPECT_TRUE(passenger.TestCurrentLocation(true));
    EXPECT_TRUE(passenger.TestMoveBy(1.0f, 0.0f, true));
    struct Case {
        float x, y;
        bool passes;
    };
    const Case cases[] = {
        {350.0f, 350.0f, true},   // inside the cabin, outside its vehicle-relative rectangle
        {50.0f, 50.0f, false},    // inside the relative rectangle only
        {390.0f, 150.0f, true},   // its right column a pixel short of the right side
        {391.0f, 150.0f, false},  // on it
        {150.0f, 391.0f, false},  // its bottom row on the floor
    };
    for (const Case& c : cases)
        EXPECT_EQ(passenger.TestMoveTo(c.x, c.y, true), c.passes) << c.x << " " << c.y;

    // The commands see the same cabin. OBST 3 is the distance from the
    // passenger's bottom row (159) to the floor (400), OBST 1 from its right
    // column (159) to the right side (400).
    const std::string targ = "targ agnt " + std::to_string(passenger.uniqueId) + " ";
    EXPECT_EQ(Output(targ + "attr 64 outv attr"), "64");
    EXPECT_EQ(Output(targ + "outv tmvt 350 350 outv tmvt 50 50 outv tmvb 1 0 outv tmvb 0 241"), "1010");
    const auto obst = [&](int direction) { return std::stof(Output(targ + "outv obst " + std::to_string(direction))); };
    EXPECT_NEAR(obst(3), 241.0f, 0.2f);
    EXPECT_NEAR(obst(1), 241.0f, 0.2f);
    // The cabin goes with the vehicle, and the passenger with it.
    Cart().MoveBy(0.0f, -100.0f);
    EXPECT_NEAR(obst(3), 241.0f, 0.2f);
    EXPECT_EQ(Output(targ + "outv tmvt 350 350"), "0");
}

TEST_F(Vehicles, AFloatingAgentLeavesTheScreenWhileItRidesAndFloatsFromWhereItGetsOff) {
    // A plain twin rides alongside: what the camera holds of the floater
    // shows as the difference of their reference counts.
    AgentHandle floater = Box(300.0f, 300.0f, 0, 1);
    AgentHandle plain = Box(300.0f, 300.0f, 0, 2);
    Agent& f = floater.GetAgent();
    Agent& p = plain.GetAgent();
    ASSERT_TRUE(f.SetAttributes(32));
    ASSERT_EQ(f.movementStatus, movementFloating);
    EXPECT_EQ(f.referenceCount, p.referenceCount + 1) << "on the camera's floating list";

    ASSERT_TRUE(Board(floater));
    ASSERT_TRUE(Board(plain));
    EXPECT_EQ(f.movementStatus, movementInVehicle);
    EXPECT_EQ(f.referenceCount, p.referenceCount) << "off the list while it rides";
    const Vector2D seat = f.position;
    ASSERT_NE(seat, Vector2D(300.0f, 300.0f));

    // Off again it floats where it got off: the camera's re-placing keeps it.
    Cart().DropPassenger(floater);
    Cart().DropPassenger(plain);
    EXPECT_EQ(f.movementStatus, movementFloating);
    EXPECT_EQ(f.referenceCount, p.referenceCount + 1);
    f.UpdateFloatingPosition();
    EXPECT_EQ(f.position, seat);

    // Losing Floatable while riding: it gets off autonomous and the camera
    // holds nothing of it.
    ASSERT_TRUE(Board(floater));
    ASSERT_TRUE(f.SetAttributes(0));
    Cart().DropPassenger(floater);
    EXPECT_EQ(f.movementStatus, movementAutonomous);
    EXPECT_EQ(f.referenceCount, p.referenceCount);
}

// A passenger's move tests and obstacle distances are taken against its
// vehicle's cabin where the vehicle stands (100, 100 to 160, 140).
TEST_F(Vehicles, APassengerIsTestedAgainstTheCabinWhereTheVehicleStands) {
    AgentHandle box = Box(120.0f, 110.0f);
    ASSERT_TRUE(Board(box));
    Agent& passenger = box.GetAgent();
    passenger.attributes = 64;
    struct Case {
        float x, y;
        bool fits;
    };
    for (const Case& c : {Case{120.0f, 110.0f, true}, Case{140.0f, 125.0f, true}, Case{95.0f, 110.0f, false},
                          Case{155.0f, 110.0f, false}, Case{120.0f, 95.0f, false}, Case{120.0f, 135.0f, false}})
        EXPECT_EQ(passenger.TestMoveTo(c.x, c.y, false), c.fits) << c.x << ", " << c.y;

    passenger.range = 100.0f;
    EXPECT_NEAR(passenger.GetDistanceToObstacle(0), 20.0f, 0.2f);
    EXPECT_NEAR(passenger.GetDistanceToObstacle(2), 10.0f, 0.2f);
    passenger.range = 5.0f;
    EXPECT_EQ(passenger.GetDistanceToObstacle(2), std::numeric_limits<float>::max());
}

TEST_F(Vehicles, ADroppedAgentFindsTheHighestGreedyCabinAroundItsCentre) {
    AgentHandle none;
    // The cart's cabin is 60 x 40 at (100, 100); a 58 x 10 box fits with 2 to spare.
    struct Case {
        float x, y;
        int pose;
        bool taken;
    };
    const Case cases[] = {
        {101.0f, 110.0f, 2, true},   // 58 wide
        {101.0f, 110.0f, 1, false},  // 59 wide
        {95.0f, 110.0f, 0, false},   // centre on the left edge
        {150.0f, 130.0f, 0, true},
    };
    for (const Case& c : cases) {
        AgentHandle box = Box(c.x, c.y, c.pose);
        EXPECT_EQ(theAgentManager().FindVehicleForDrop(box, none) == vehicle, c.taken) << c.x << " " << c.pose;
    }
    AgentHandle box = Box(120.0f, 110.0f);
    EXPECT_TRUE(theAgentManager().FindVehicleForDrop(box, vehicle).IsNull()) << "excluded";
    AgentHandle higher = theAgentManager().CreateVehicle(2, 7, 2, VehicleImages("cart"), 1, 0, 4000);
    higher.GetAgent().MoveTo(90.0f, 90.0f);
    EXPECT_TRUE(theAgentManager().FindVehicleForDrop(box, none) == higher);
    higher.GetAgent().attributes = 0;
    EXPECT_TRUE(theAgentManager().FindVehicleForDrop(box, none) == vehicle) << "no Greedy Cabin";
}

}  // namespace
