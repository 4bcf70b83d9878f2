// What agents perceive of each other and where they can be hit: sight by
// range and a clear line, hearing by range and metaroom, touch and the
// rectangle test with their edges, point hits with transparency and the
// image's edges, the plane for what an agent carries and the port under a
// point; the manager's searches and the script's choices built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/SimpleAgent.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "common/RuntimeRandom.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "support/SpriteWriter.h"
#include "world/World.h"

using namespace agent_test;

namespace {

// Metaroom 0 holds two rooms side by side (x 0-500 and 500-1000) joined by
// a door; metaroom 1 lies to their right.
class Senses : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Map& map = TheWorld().GetMap();
        ASSERT_TRUE(map.SetMapDimensions(4000, 2000));
        int id = -1;
        ASSERT_TRUE(map.AddMetaRoom(0, 0, 2000, 2000, "back", id));
        ASSERT_TRUE(map.AddMetaRoom(2000, 0, 2000, 2000, "back", id));
        ASSERT_TRUE(map.AddRoom(0, 0, 500, 0, 0, 1000, 1000, left));
        ASSERT_TRUE(map.AddRoom(0, 500, 1000, 0, 0, 1000, 1000, right));
        ASSERT_TRUE(map.AddRoom(1, 2000, 3000, 0, 0, 1000, 1000, far));
        ASSERT_TRUE(map.SetDoorPermiability(left, right, 100));
    }
    static Map& TheMap() { return TheWorld().GetMap(); }

    // A registered 10 x 10 agent whose top-left corner is at (x, y).
    static AgentHandle Box(float x, float y, uint32_t species = 1) {
        AgentHandle agent = RegisterKind(2, 5, species);
        Agent& placed = agent.GetAgent();
        placed.position = Vector2D(x, y);
        placed.width = placed.height = 10.0f;
        return agent;
    }

    int left = -1, right = -1, far = -1;
};

// An agent that stays put while the rooms under it change is told the
// rooms as they are now, by every way of asking.
TEST_F(Senses, AStillAgentsRoomFollowsTheMap) {
    AgentHandle box = Box(100.0f, 100.0f);
    Agent& agent = box.GetAgent();
    Map& map = TheMap();
    int room = -5;
    ASSERT_TRUE(agent.GetRoomID(room));
    EXPECT_EQ(room, left);
    ASSERT_TRUE(map.RemoveRoom(left));
    room = -5;
    EXPECT_FALSE(agent.GetRoomID(room));
    EXPECT_FALSE(agent.GetRoomID(map, room));
    EXPECT_EQ(room, -5);
    int under = -1;
    ASSERT_TRUE(map.AddRoom(0, 50, 450, 50, 50, 950, 950, under));
    EXPECT_TRUE(agent.GetRoomID(map, room));
    EXPECT_EQ(room, under);
    ASSERT_TRUE(map.RemoveRoom(under));
    int wider = -1;
    ASSERT_TRUE(map.AddRoom(0, 0, 400, 0, 0, 900, 900, wider));
    room = -5;
    EXPECT_TRUE(agent.GetRoomID(room));
    EXPECT_EQ(room, wider);
}

TEST_F(Senses, SightAndHearingReachExactlyTheRange) {
    AgentHandle a = Box(100, 100);
    a.GetAgent().range = 300.0f;
    struct Case {
        float dx, dy;
        bool within;
    };
    // Centre distances: 300 along an axis, 300 on a 3-4-5 diagonal, and
    // just beyond each.
    const Case cases[] = {{300, 0, true}, {301, 0, false}, {180, 240, true}, {180, 241, false}, {0, 300, true}};
    for (const Case& c : cases) {
        AgentHandle b = Box(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(a.GetAgent().CanSee(b), c.within) << c.dx << "," << c.dy;
        EXPECT_EQ(a.GetAgent().CanHear(b), c.within) << c.dx << "," << c.dy;
        theAgentManager().KillAgent(b);
    }
}

TEST_F(Senses, WallsBlockSightNotHearingAndMetaroomsBlockBoth) {
    AgentHandle a = Box(400, 100);
    AgentHandle b = Box(600, 100);
    AgentHandle c = Box(2100, 100);
    a.GetAgent().range = 5000.0f;
    EXPECT_TRUE(a.GetAgent().CanSee(b));
    // A door below the agent's PERM blocks the line; one at it does not.
    for (int door : {0, 49}) {
        ASSERT_TRUE(TheMap().SetDoorPermiability(left, right, door));
        EXPECT_FALSE(a.GetAgent().CanSee(b)) << door;
        EXPECT_TRUE(a.GetAgent().CanHear(b)) << door;
    }
    ASSERT_TRUE(TheMap().SetDoorPermiability(left, right, 50));
    EXPECT_TRUE(a.GetAgent().CanSee(b));
    EXPECT_FALSE(a.GetAgent().CanHear(c));
    EXPECT_FALSE(a.GetAgent().CanSee(c));
    // Nobody perceives itself, and a dead agent is perceived by nobody.
    EXPECT_FALSE(a.GetAgent().CanSee(a));
    EXPECT_FALSE(a.GetAgent().CanHear(a));
    EXPECT_FALSE(a.GetAgent().IsTouching(a));
    AgentHandle dead = Box(410, 100);
    theAgentManager().KillAgent(dead);
    EXPECT_FALSE(a.GetAgent().CanSee(dead));
    EXPECT_FALSE(a.GetAgent().IsTouching(dead));
}

TEST_F(Senses, BoxesTouchAndRectanglesIntersectEdgesIncluded) {
    AgentHandle a = Box(100, 100);
    struct Case {
        float x, y;
        bool touching;
    };
    const Case cases[] = {
        {110, 100, true},       // shares the right edge
        {110.01f, 100, false},  // just right of it
        {90, 90, true},         // shares only the top-left corner
        {100, 110, true},       // shares the bottom edge
        {100, 110.5f, false},   // below it
        {105, 105, true},       // overlapping
    };
    for (const Case& c : cases) {
        AgentHandle b = Box(c.x, c.y);
        EXPECT_EQ(a.GetAgent().IsTouching(b), c.touching) << c.x << "," << c.y;
        EXPECT_EQ(b.GetAgent().IsTouching(a), c.touching) << c.x << "," << c.y;
        FloatRect rect;
        rect.left = c.x;
        rect.top = c.y;
        rect.right = c.x + 10;
        rect.bottom = c.y + 10;
        EXPECT_EQ(a.GetAgent().IntersectsRect(rect), c.touching) << c.x << "," << c.y;
        theAgentManager().KillAgent(b);
    }
}

TEST_F(Senses, ManagerSearchesAndTheScriptsChoicesUseTheSenses) {
    AgentHandle viewer = Box(400, 100, 1);
    AgentHandle seen = Box(600, 100, 2);
    AgentHandle touched = Box(410, 100, 3);
    Box(2100, 100, 4);
    ASSERT_TRUE(TheMap().SetDoorPermiability(left, right, 100));
    std::vector<AgentHandle> found;
    theAgentManager().FindAgentsSeenBy(viewer, found, Classifier(2, 5, 0, 0));
    EXPECT_EQ(Species(found), (std::vector<uint32_t>{2, 3}));
    found.clear();
    const Agent& v = viewer.GetAgent();
    theAgentManager().FindAgentsTouching(found, Classifier(2, 5, 0, 0),
                                         FloatRect{v.position.y, v.position.x, v.position.x + 10, v.position.y + 10});
    EXPECT_EQ(Species(found), (std::vector<uint32_t>{1, 3}));

    // STAR never takes OWNR, TTAR may; SEEE and TOUC of one agent give 0.
    struct Case {
        std::string source;
        std::vector<uint32_t> allowed;
    };
    const Case cases[] = {
        {"star 2 5 0", {2, 3}},
        {"ttar 2 5 0", {1, 3}},
        {"ttar 2 5 1", {1}},
        {"rtar 2 5 4", {4}},
    };
    for (const Case& c : cases) {
        for (int draw = 0; draw < 8; ++draw) {
            machine_test::ScriptRun run(c.source + " outv spcs");
            run.Start(viewer);
            const machine_test::RunResult result = run.Update(-1);
            ASSERT_FALSE(result.failed) << c.source << ": " << result.error;
            const uint32_t species = static_cast<uint32_t>(std::stoul(result.output));
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), species), c.allowed.end())
                << c.source << " chose " << species;
        }
    }
    // ESEE and ETCH walk the same sets (the sum of their species).
    for (const auto& [source, sum] : {std::pair<std::string, std::string>{"esee", "5"}, {"etch", "4"}}) {
        machine_test::ScriptRun run("setv va00 0 " + source + " 2 5 0 addv va00 spcs next outv va00");
        run.Start(viewer);
        EXPECT_EQ(run.Update(-1).output, sum) << source;
    }
    machine_test::ScriptRun none("star 2 5 4 outv type targ");
    none.Start(viewer);
    EXPECT_EQ(none.Update(-1).output, "-1") << "no agent in sight: TARG null";
    machine_test::ScriptRun ownerless("star 2 5 0");
    ownerless.Start();
    EXPECT_TRUE(ownerless.Update(-1).invalidAgent);

    machine_test::ScriptRun relations("outv seee ownr ownr outv touc ownr ownr outv seee null ownr");
    relations.Start(viewer);
    ASSERT_FALSE(relations.Update(-1).failed);
    EXPECT_EQ(relations.output.str(), "000");
}

TEST_F(Senses, RandomChoiceTakesTheDrawModuloTheCandidates) {
    for (uint32_t species = 1; species <= 3; ++species)
        Box(100.0f * species, 100, species);
    // The candidates come in classifier order: species 1, 2, 3.
    for (int draw = 0; draw < 4; ++draw) {
        SeedRuntimeRandom(77u + static_cast<uint32_t>(draw));
        const int expected = RuntimeRandom() % 3 + 1;
        SeedRuntimeRandom(77u + static_cast<uint32_t>(draw));
        machine_test::ScriptRun run("rtar 2 5 0 outv spcs");
        run.Start();
        EXPECT_EQ(run.Update(-1).output, std::to_string(expected)) << draw;
    }
}

TEST_F(Senses, PortsUnderAPointInputsFirstWithinTenPixels) {
    AgentHandle a = Box(100, 100);
    PortBundle& ports = a.GetAgent().ports;
    bool isInput = false;
    EXPECT_EQ(a.GetAgent().FindPortAt(Vector2D(100, 100), isInput), nullptr);
    ports.CreateOutputPort(0, "out", "", Vector2D(0, 0));
    ports.CreateInputPort(2, "in", "", Vector2D(5, 0), 1000);  // entries 0 and 1 empty
    struct Case {
        float x, y;
        int which;  // 0 none, 1 the input, 2 the output
    };
    const Case cases[] = {
        {105, 100, 1}, {115, 110, 1}, {94.5f, 100, 2}, {90, 90, 2}, {89.5f, 100, 0}, {100, 110.5f, 0},
    };
    for (const Case& c : cases) {
        isInput = false;
        Port* port = a.GetAgent().FindPortAt(Vector2D(c.x, c.y), isInput);
        const int which = port == nullptr ? 0 : (isInput ? 1 : 2);
        EXPECT_EQ(which, c.which) << c.x << "," << c.y;
        if (c.which == 1) {
            EXPECT_EQ(port, ports.GetInputPort(2));
        } else if (c.which == 2) {
            EXPECT_EQ(port, ports.GetOutputPort(0));
        }
    }
}

// Simple agents over a sprite whose top-left pixel is transparent.
class ImageSenses : public Senses {
protected:
    void SetUp() override {
        Senses::SetUp();
        std::filesystem::create_directories(temp.Path() / "Images");
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        sprite_writer::Image image = sprite_writer::Filled(10, 10, 0x7bef);
        image.pixels[0] = 0;
        temp.Write("Images/holed.s16", sprite_writer::MakeS16(1, {image}));
    }
    AgentHandle Make(int plane) {
        return theAgentManager().CreateSimpleAgent(2, 5, 100, FilePath("holed.s16", IMAGES_DIR), 1, 0, plane);
    }
};

TEST_F(ImageSenses, HitTestsReadTheImageInsideTheBoxOnly) {
    AgentHandle agent = Make(500);
    ASSERT_TRUE(agent.IsValid());
    Agent& simple = agent.GetAgent();
    simple.MoveTo(100, 200);
    ASSERT_EQ(simple.width, 10.0f);
    struct Case {
        float x, y;
        bool aware, notAware;
    };
    const Case cases[] = {
        {100, 200, false, true},       // the transparent pixel
        {101, 200, true, true},        // its neighbour
        {100.6f, 200, true, true},     // rounds to the neighbour
        {109.4f, 209.4f, true, true},  // rounds to the last pixel
        {110, 205, false, true},       // the right edge: past the last pixel
        {105, 210, false, true},       // the bottom edge
        {110.1f, 205, false, false},  {99.9f, 205, false, false},
    };
    for (const Case& c : cases) {
        simple.SetTransparencyAwareness(true, 0);
        EXPECT_EQ(simple.HitTest(Vector2D(c.x, c.y)), c.aware) << c.x << "," << c.y;
        simple.SetTransparencyAwareness(false, 0);
        EXPECT_EQ(simple.HitTest(Vector2D(c.x, c.y)), c.notAware) << c.x << "," << c.y;
    }
    // Without an image only an agent blind to transparency is hit.
    AgentHandle bare = Box(0, 0);
    EXPECT_FALSE(bare.GetAgent().HitTest(Vector2D(5, 5)));
    bare.GetAgent().SetTransparencyAwareness(false, 0);
    EXPECT_TRUE(bare.GetAgent().HitTest(Vector2D(5, 5)));
}

TEST_F(ImageSenses, CarriedAgentsGoJustBelowTheCarriersPlane) {
    EXPECT_EQ(Make(500).GetAgent().GetPlaneForCarriedAgent(), 499);
    EXPECT_EQ(Box(0, 0).GetAgent().GetPlaneForCarriedAgent(), -1);
}

}  // namespace
