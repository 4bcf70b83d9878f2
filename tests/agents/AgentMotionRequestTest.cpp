// Boxes that fall, bounce, slide and rest on the default map, driven through
// ombtool request against the headless engine with its ticks stepped one
// at a time: gravity, elasticity, friction, walls, doors and PERM, script 6,
// safe places, move tests and the physics commands' values.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/EngineGame.h"
#include "support/InProcessGame.h"
#include "support/SpriteWriter.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

class AgentMotionRequests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = new DemoGame("OmbAgentMotion" + std::to_string(getpid()));
        // Three 10 x 10 images.
        const auto image = sprite_writer::Filled(10, 10, 0x7bef);
        std::filesystem::create_directories(demo->Folder("Images"));
        std::ofstream(demo->Folder("Images") / "box.s16", std::ios::binary)
            << sprite_writer::MakeS16(1, {image, image, image});
        engine = engine_game::StartInProcess(*demo);
    }
    static void TearDownTestSuite() { delete demo; }
    void SetUp() override { ASSERT_TRUE(engine) << demo->EngineOutput(); }
    void TearDown() override {
        if (box != 0)
            Execute(Targ() + "kill targ");
    }

    static ToolResult Execute(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script); }
    static std::string Output(const std::string& script) {
        const ToolResult result = Execute(script);
        EXPECT_EQ(result.exitCode, 0) << script << "\n" << result.out;
        return result.out;
    }
    // A new box; later scripts reach it through Targ().
    void NewBox() { box = std::atoi(Output("new: simp 2 8 1 \"box\" 3 0 500 outv unid").c_str()); }
    std::string Targ() const { return "targ agnt " + std::to_string(box) + " "; }
    float Value(const std::string& expression) {
        return std::strtof(Output(Targ() + "outv " + expression).c_str(), nullptr);
    }
    static void Step(int ticks) { ASSERT_TRUE(engine_game::StepTicks(*demo, ticks)); }

    static DemoGame* demo;
    static bool engine;
    int box = 0;
};
DemoGame* AgentMotionRequests::demo = nullptr;
bool AgentMotionRequests::engine = false;

TEST_F(AgentMotionRequests, ABoxFallsOntoTheFloorCollidesOnceAndComesToRest) {
    NewBox();
    ASSERT_EQ(RunRequestTool(*demo, "scrp 2 8 1 6\nsetv ov00 _p2_ addv ov01 1").exitCode, 0);
    Output(Targ() + "attr 192 elas 0 mvto 95 400");
    EXPECT_EQ(Output(Targ() + "outv fall"), "1");
    Step(40);
    EXPECT_EQ(Output(Targ() + "outv fall outs \" \" outv wall outs \" \" outv ov01"), "0 3 1");
    EXPECT_NEAR(Value("post"), 490.9f, 0.01f);
    EXPECT_NEAR(Value("posl"), 95.0f, 0.01f);
    EXPECT_GT(Value("ov00"), 0.0f);
}

TEST_F(AgentMotionRequests, ADoorStopsOnlyAgentsWhosePermIsAboveItsPermiability) {
    NewBox();
    Output("door 0 1 50");
    Output(Targ() + "mvto 150 150");
    struct Case {
        int perm;
        float distance;
    };
    const Case cases[] = {{60, 40.9f}, {51, 40.9f}, {50, 240.9f}, {40, 240.9f}};
    for (const Case& c : cases)
        EXPECT_NEAR(std::strtof(Output(Targ() + "perm " + std::to_string(c.perm) + " outv obst 1").c_str(), nullptr),
                    c.distance, 0.01f)
            << c.perm;
    // The ceiling lies 150 above the top-middle point; nothing within a
    // range of 100.
    EXPECT_NEAR(Value("obst 2"), 149.9f, 0.01f);
    EXPECT_EQ(Output(Targ() + "rnge 100 outv obst 2"), "340282346638528859811704183484516925440.000000");
    // Straddling the door: a PERM it blocks is refused but kept, and so are
    // attributes that do not fit.
    Output(Targ() + "attr 64 perm 40 mvto 195 150");
    EXPECT_EQ(Execute(Targ() + "perm 60").exitCode, 1);
    EXPECT_EQ(Output(Targ() + "outv perm"), "60");
    EXPECT_EQ(Execute(Targ() + "attr 0 perm 40 attr 64").exitCode, 0);
    EXPECT_EQ(Execute(Targ() + "attr 0 perm 60 attr 192").exitCode, 1);
    EXPECT_EQ(Output(Targ() + "outv attr"), "192");
    Output("door 0 1 100");
}

TEST_F(AgentMotionRequests, WithoutPhysicsAWallMirrorsTheBoxWithoutLoss) {
    NewBox();
    Output(Targ() + "attr 64 mvto 50 400 velo -5 0");
    Step(12);
    EXPECT_NEAR(Value("velx"), 5.0f, 0.0001f);
    EXPECT_EQ(Output(Targ() + "outv wall"), "0");
    EXPECT_NEAR(Value("posl"), 10.2f, 0.01f);
}

TEST_F(AgentMotionRequests, SafePlacesMovesAndTheirTests) {
    NewBox();
    EXPECT_EQ(Output(Targ() + "mvsf 95 400 outv posl outs \" \" outv post"), "95.000000 395.000000");
    const int other = box;
    NewBox();
    const ToolResult refused = Execute(Targ() + "attr 64 mvto 500 50");
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_EQ(Output(Targ() + "outv posl"), "-10000.000000");
    EXPECT_EQ(Output(Targ() + "outv tmvt 95 400 outs \" \" outv tmvt 500 50"), "1 0");
    // An agent without Suffer Collisions moves anywhere, but TMVT tests it.
    EXPECT_EQ(Output(Targ() + "attr 0 mvby 600 0 outv posl outs \" \" outv tmvb 0 0"), "-9400.000000 0");
    EXPECT_EQ(Execute(Targ() + "mvsf 5000 5000").exitCode, 1);
    Execute("targ agnt " + std::to_string(other) + " kill targ");
}

TEST_F(AgentMotionRequests, FrictionSlowsASlidingBoxUntilItRests) {
    NewBox();
    Output(Targ() + "attr 192 elas 0 fric 20 mvto 95 400");
    Step(40);
    ASSERT_EQ(Output(Targ() + "outv fall"), "0");
    const float start = Value("posl");
    Output(Targ() + "velo 8 0");
    EXPECT_EQ(Output(Targ() + "outv fall"), "1");
    Step(9);
    EXPECT_NEAR(Value("posl") - start, 27.705f, 0.01f);
    // 8 x 0.8^9 = 1.0737; VELX reads as an integer variable.
    EXPECT_EQ(Output(Targ() + "outv velx"), "1");
    EXPECT_EQ(Output(Targ() + "outv fall"), "1");
    Step(1);
    EXPECT_EQ(Output(Targ() + "outv fall"), "0");
    EXPECT_EQ(Value("velx"), 0.0f);
}

TEST_F(AgentMotionRequests, ThePhysicsCommandsStoreAndCheckTheirValues) {
    NewBox();
    struct Case {
        const char* script;
        const char* expected;
    };
    const Case cases[] = {
        {"perm 0 outv perm outs \" \" perm 250 outv perm", "1 100"},
        {"attr 32 outv movs", "2"},
        {"flto 10 20 outv fltx outs \" \" outv flty", "10.000000 20.000000"},
        {"pupt 1 3 4 outv pupt 1 1 outs \" \" outv pupt 1 0 outs \" \" outv pupt 1 2", "3 4 4"},
        {"puhl -1 2 7 outv puhl 2 1 outs \" \" outv puhl 0 0", "2 7"},
        {"aero 30 elas 40 fric 250 accg 0.5 outv aero outs \" \" outv elas outs \" \" outv fric outs \" \" outv accg",
         "30 40 250 0.500000"},
        {"rnge 1.5 outv rnge outs \" \" rnge 1999.9 outv rnge", "1.500000 1999.900024"},
        {"attr 0 outv movs outs \" \" outv wdth outs \" \" outv hght", "0 10 10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output(Targ() + c.script), c.expected) << c.script;
    for (const char* refused : {"rnge 2000", "rnge 1", "pupt 3 0 0", "puhl -2 0 0", "outv tmvf 1 1", "outv disq null",
                                "outv relx null targ", "outv rely targ null"})
        EXPECT_EQ(Execute(Targ() + refused).exitCode, 1) << refused;
    EXPECT_EQ(Output(Targ() + "outv rnge"), "1999.900024");
}

TEST_F(AgentMotionRequests, FlungToInfinityTheEngineGoesOn) {
    NewBox();
    // va00 overflows to infinity, va01 = infinity - infinity.
    Output(Targ() +
           "attr 192 mvto 95 400 setv va00 1000000.0 mulv va00 va00 mulv va00 va00 mulv va00 va00 "
           "setv va01 va00 subv va01 va00 velo va00 va01 accg va01");
    Step(3);
    const std::string place = Output(Targ() + "outv posl outs \" \" outv post outs \" \" outv wdth");
    EXPECT_NE(place.find("10"), std::string::npos) << place;
    Output(Targ() + "velo 1.0 0 accg 0.3 mvto 95 400");
    Step(2);
    EXPECT_NEAR(Value("posl"), 97.0f, 0.01f);
}

// Without collisions nothing stops a box: thrown at 2^31 pixels a tick or
// at infinity, or falling under a gravity of 1e36, it stops at the coordinate limit, where
// every sum of its place and size is still an int; velocities from scripts
// are held at the limit. Taking collisions back on there is refused with
// the place it stands at.
TEST_F(AgentMotionRequests, WithoutCollisionsABoxStopsAtTheCoordinateLimit) {
    // va00 is 1e36, va01 infinity.
    const std::string huge = "setv va00 1000000000000000000.0 mulv va00 va00 setv va01 va00 mulv va01 va00 ";
    struct Case {
        std::string script;
        const char* place;     // posl, post
        const char* velocity;  // velx, vely; none where physics drives it
    };
    const Case cases[] = {
        {"attr 0 velo -2147483648.0 0.0", "-536870912.000000 400.000000", "-536870912 0"},
        {"attr 0 " + huge + "velo va01 -2147483648.0", "536870912.000000 -536870912.000000", "536870912 -536870912"},
        {"attr 0 setv velx -2147483648 setv vely 2147483647", "-536870912.000000 536870912.000000",
         "-536870912 536870912"},
        {"attr 128 " + huge + "accg va00 velo 0.0 0.0", "95.000000 536870912.000000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        NewBox();
        Output(Targ() + "mvto 95 400 " + c.script);
        for (int round = 0; round < 5; ++round) {
            Step(10);
            EXPECT_EQ(Output(Targ() + "outv posl outs \" \" outv post"), c.place);
        }
        if (c.velocity)
            EXPECT_EQ(Output(Targ() + "outv velx outs \" \" outv vely"), c.velocity);
        const ToolResult refused = Execute(Targ() + "attr 64");
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.out.find(std::string("cannot be at ") + c.place), std::string::npos) << refused.out;
        Execute(Targ() + "kill targ");
        box = 0;
    }
}
