// Simple agents over sprite files the tests write: creation and its failure
// report, size and pick-up tables, base and pose rules, animation, planes,
// mirroring and a change of sprite file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "AgentTestSupport.h"
#include "agents/SimpleAgent.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "display/EntityImage.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "support/SpriteWriter.h"

using namespace agent_test;

namespace {

class SimpleAgents : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::filesystem::create_directories(temp.Path() / "Images");
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
        // Four images of the "box" file, 10x10 then 12x8 then 14x6 then 16x4;
        // a second file of two images.
        std::vector<sprite_writer::Image> images;
        for (int i = 0; i < 4; ++i)
            images.push_back(sprite_writer::Filled(10 + 2 * i, 10 - 2 * i, static_cast<uint16_t>(0x1111 * (i + 1))));
        temp.Write("Images/box.s16", sprite_writer::MakeS16(1, images));
        temp.Write("Images/pair.s16",
                   sprite_writer::MakeS16(1, {sprite_writer::Filled(3, 3, 1), sprite_writer::Filled(5, 5, 2)}));
    }

    // A registered simple agent showing images first .. first + count - 1 of box.
    AgentHandle Make(int count, int first, int plane = 500) {
        return theAgentManager().CreateSimpleAgent(2, 5, 100, FilePath("box.s16", IMAGES_DIR), count, first, plane);
    }
    machine_test::RunResult Run(const std::string& source, AgentHandle& owner) {
        machine_test::ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << run.CompileError();
        run.Start(owner);
        return run.Update(-1);
    }
};

TEST_F(SimpleAgents, MadeFromTheirSpriteFile) {
    AgentHandle agent = Make(3, 0);
    ASSERT_TRUE(agent.IsSimpleAgent());
    Agent& simple = agent.GetAgent();
    EXPECT_EQ(simple.typeWord, 3);
    EXPECT_EQ(simple.width, 10.0f);
    EXPECT_EQ(simple.height, 10.0f);
    EXPECT_EQ(simple.pickupHandles.size(), 3u);
    EXPECT_EQ(simple.pickupPoints[2], Vector2D(-1.0f, -1.0f));
    EXPECT_EQ(simple.GetPlane(0), 500);
    EXPECT_EQ(simple.GetNormalPlane(0), 500);
    EXPECT_EQ(Make(0, 1).GetAgent().pickupHandles.size(), 3u) << "count 0: the rest of the file";

    // A missing file: the report, a null handle and an id spent.
    const int before = theAgentManager().GetLastUniqueId();
    AgentHandle missing =
        theAgentManager().CreateSimpleAgent(2, 5, 100, FilePath("nothing.s16", IMAGES_DIR), 1, 0, 500);
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(Make(1, 0).GetAgent().uniqueId, before + 2);
}

TEST_F(SimpleAgents, AMoveAgainToTheSamePlaceLeavesTheImageWhereThatPlaceRounds) {
    AgentHandle handle = Make(1, 0);
    Agent& agent = handle.GetAgent();
    EntityImage& image = *agent.GetEntityImage();
    // Halves away from zero; each move is made twice, the second to where
    // the agent already stands.
    const struct {
        float x, y;
        int imageX, imageY;
    } cases[] = {{10.5f, -10.5f, 11, -11}, {10.5f, -10.5f, 11, -11}, {0.49f, 2.5f, 0, 3}, {0.0f, 0.0f, 0, 0}};
    for (const auto& c : cases) {
        for (int time = 0; time < 2; ++time) {
            agent.MoveTo(c.x, c.y);
            EXPECT_EQ(image.GetX(), c.imageX) << c.x << " move " << time;
            EXPECT_EQ(image.GetY(), c.imageY) << c.y << " move " << time;
        }
    }
    // An image put elsewhere behind the agent's back goes back on the next
    // move, to the same place or not.
    agent.MoveTo(10.5f, -10.5f);
    image.SetPosition(300, 300);
    agent.MoveTo(10.5f, -10.5f);
    EXPECT_EQ(image.GetPosition(), IntPoint(11, -11));
    // The agent takes the position as given, the sign of a zero included.
    agent.MoveTo(0.0f, 0.0f);
    agent.MoveTo(-0.0f, 0.0f);
    EXPECT_TRUE(std::signbit(agent.position.x));
    EXPECT_EQ(image.GetPosition(), IntPoint(0, 0));
}

TEST_F(SimpleAgents, BaseAndPoseStayInsideTheRangeAndTheFile) {
    AgentHandle agent = Make(3, 1);  // images 1, 2, 3 of a file of four
    Agent& simple = agent.GetAgent();
    struct Case {
        int base, pose;
        bool accepted;
        int shownWidth;  // width of the image shown afterwards (a refused pose keeps the last)
    };
    const Case cases[] = {
        {0, 0, true, 12},  {0, 2, true, 16},   {1, 1, true, 16}, {1, 2, false, 14},
        {0, 3, false, 14}, {0, -1, false, 12}, {2, 0, true, 16},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(simple.SetBaseImage(c.base, 0)) << c.base;
        EXPECT_EQ(simple.SetPose(c.pose, 0), c.accepted) << c.base << " " << c.pose;
        if (c.accepted) {
            EXPECT_EQ(simple.GetBaseImage(0), c.base);
            EXPECT_EQ(simple.GetPose(0), c.pose);
        }
        EXPECT_EQ(simple.width, static_cast<float>(c.shownWidth)) << c.base << " " << c.pose;
        simple.SetPose(0, 0);
    }
    EXPECT_FALSE(simple.SetBaseImage(3, 0)) << "past the range";
    // Through scripts: the errors and the value that stays.
    machine_test::RunResult result = Run("base 1 pose 1 outv base outv pose pose 2", agent);
    EXPECT_EQ(result.output, "11");
    EXPECT_EQ(simple.GetPose(0), 1);
    EXPECT_FALSE(result.error.empty());
}

TEST_F(SimpleAgents, AnimationPlaneAndMirror) {
    AgentHandle agent = Make(4, 0);
    Agent& simple = agent.GetAgent();
    ASSERT_FALSE(Run("anim [0 1 2 255 1] frat 1", agent).failed);
    std::vector<int> poses;
    for (int tick = 0; tick < 5; ++tick) {
        theAgentManager().UpdateAllAgents();
        poses.push_back(simple.GetPose(0));
    }
    EXPECT_EQ(poses, (std::vector<int>{0, 1, 2, 1, 2})) << "the first frame shows in the first tick";
    EXPECT_FALSE(simple.IsAnimationOver(0));
    EXPECT_EQ(simple.width, 14.0f) << "the size follows the image shown";
    EXPECT_TRUE(Run("anim [9]", agent).failed) << "a pose past the range";

    ASSERT_FALSE(Run("plne 42 mira 2", agent).failed);
    EXPECT_EQ(simple.GetPlane(0), 42);
    EXPECT_TRUE(simple.mirrored);
    EXPECT_EQ(Run("outv plne outv mira mira 0 outv mira", agent).output, "4210");
}

// A command that waits is called again in each later update; when it fails
// then, going on after the error starts at the instruction after it, and
// the error points at the waiting command.
TEST_F(SimpleAgents, GoingOnAfterAWaitingCommandFailsLaterRunsTheNextInstruction) {
    struct Case {
        const char* source;
        const char* output;
        const char* excerpt;
        // Where each later waiting command fails in turn, the agent it
        // waits for being dead too ("" for none).
        const char* failsAgainAt;
    } cases[] = {
        {"over outs \"1\" outs \"2\"", "12", " [{@}over outs \"1\" outs \"2\"]", ""},
        {"outs \"0\" over setv va00 1 outv va00 outs \"2\"", "012",
         " [outs \"0\" {@}over setv va00 1 outv va00 outs \"2\"]", ""},
        {"over over outs \"2\"", "2", " [{@}over over outs \"2\"]", " [over {@}over outs \"2\"]"},
    };
    for (const Case& c : cases) {
        AgentHandle waitedFor = Make(4, 0);
        ASSERT_FALSE(Run("anim [0 1 2 255]", waitedFor).failed);
        machine_test::ScriptRun run(c.source);
        ASSERT_TRUE(run.Compiled()) << run.CompileError();
        run.Start();
        run.machine.SetTarg(waitedFor);
        for (int update = 0; update < 2; ++update) {
            run.Update(5);
            ASSERT_EQ(run.machine.GetRunState(), SKIVMachine::stateBlocked) << c.source;
        }

        theAgentManager().KillAgent(waitedFor);
        machine_test::RunResult failed = run.Update(5);
        ASSERT_TRUE(failed.failed) << c.source;
        EXPECT_TRUE(failed.invalidAgent) << c.source << ": " << failed.error;
        EXPECT_EQ(failed.excerpt, c.excerpt);
        // The second OVER of two fails at once, as the first did; nothing
        // else fails again.
        machine_test::RunResult after = run.Update(5);
        if (*c.failsAgainAt) {
            ASSERT_TRUE(after.failed) << c.source;
            EXPECT_TRUE(after.invalidAgent) << c.source << ": " << after.error;
            EXPECT_EQ(after.excerpt, c.failsAgainAt);
            after = run.Update(5);
        }
        EXPECT_FALSE(after.failed) << c.source << ": " << after.error;
        EXPECT_TRUE(after.finished) << c.source;
        // The output so far.
        EXPECT_EQ(after.output, c.output) << c.source;
    }
}

TEST_F(SimpleAgents, ChangeOfSpriteFileKeepsThePose) {
    AgentHandle agent = Make(2, 0);
    Agent& simple = agent.GetAgent();
    ASSERT_FALSE(Run("gall \"pair\" 0 pose 1", agent).failed);
    EXPECT_EQ(simple.width, 5.0f);
    EXPECT_EQ(Run("gall \"missing\" 0 outv pose", agent).output, "1") << "a missing file leaves the agent as it was";
}

}  // namespace
