// The display and camera commands as scripts use them, on a world whose map
// the scripts build, with the main camera drawing headless over generated
// backgrounds: camera moves and metaroom changes, remote cameras chosen on
// the machine, tracking, tints, lines, transparency, the debug map, refresh,
// the full-screen switch and photographs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "agents/AgentManager.h"
#include "agents/CameraPart.h"
#include "agents/SimpleAgent.h"
#include "display/ClonedEntityImage.h"
#include "display/FastDrawingObject.h"
#include "display/Gallery.h"
#include "display/LineDrawable.h"
#include "display/MainCamera.h"
#include "display/RemoteCamera.h"
#include "display/SharedDrawList.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "tests/display/CameraTestSupport.h"
#include "world/World.h"

using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

namespace fs = std::filesystem;

constexpr int kInvalidAgent = 7;
constexpr int kValueOutOfRange = 21;
constexpr int kNoMetaRoom = 38;
constexpr int kCameraPart = 1;

// Metaroom 0 is 1024 x 768 at the origin over "Wide", metaroom 1 is
// 256 x 128 at (2000, 0) over "Small", metaroom 2 has no background.
const char* const kMap =
    "mapd 10000 10000 setv va00 addm 0 0 1024 768 \"Wide\" setv va01 addm 2000 0 256 128 \"Small\" "
    "setv va02 addm 3000 0 500 500 \"\" meta 0 -1 -1 0";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint16_t U16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

class DisplayCommands : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        display.emplace();
        cameratest::WriteBackground(*display, "Wide", 8, 6);   // 1024 x 768
        cameratest::WriteBackground(*display, "Small", 2, 1);  // 256 x 128
        display->Write(
            "Images", "box.s16",
            sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 0xF800), sprite_writer::Filled(10, 10, 0x001F)}));
        ASSERT_TRUE(theMainCamera().Create(0, 0, false, display->Window(), "Wide"));
        theMainCamera().EnableRendering();
        owner = AgentHandle(new SimpleAgent);
        theAgentManager().RegisterAgent(owner);
        Out(kMap);
    }
    void TearDown() override {
        theAgentManager().KillAllAgents();
        owner = AgentHandle();
        theMainCamera().ShutDown();
        display.reset();
        WorldTest::TearDown();
    }

    // With a camera agent, the machine's camera is its camera part.
    RunResult Run(const std::string& source, const AgentHandle& camera = AgentHandle()) {
        ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        if (!run.Compiled())
            return RunResult();
        if (!camera.IsNull())
            run.machine.SetCamera(camera, kCameraPart);
        run.Start(owner);
        return run.Update(-1);
    }
    std::string Out(const std::string& source, const AgentHandle& camera = AgentHandle()) {
        RunResult result = Run(source, camera);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.output;
    }
    void ExpectError(const std::string& source, int index, const AgentHandle& camera = AgentHandle()) {
        RunResult result = Run(source, camera);
        EXPECT_TRUE(result.failed) << source;
        EXPECT_EQ(result.error, theCatalogue().Get("skiv", index)) << source;
    }
    // The main view: left, top, right, bottom as the scripts read it.
    std::string View(const AgentHandle& camera = AgentHandle()) {
        return Out("outv wndl outs \" \" outv wndt outs \" \" outv wndr outs \" \" outv wndb", camera);
    }
    // A compound agent whose camera part shows a 200 x 150 view.
    AgentHandle MakeCameraAgent() {
        Out("new: comp 2 6 1 \"box\" 1 0 10 pat: cmra " + std::to_string(kCameraPart) +
            " \"box\" 0 0 0 1 200 150 200 150");
        std::vector<AgentHandle> found;
        theAgentManager().FindAgentsByClassifier(found, Classifier(2, 6, 1, 0));
        return found.empty() ? AgentHandle() : found.back();
    }
    // A simple agent showing box.s16 at (x, y), as TARG of the next runs.
    AgentHandle NewBox(int x, int y, int plane = 5) {
        Out("new: simp 2 3 4 \"box\" 2 0 " + std::to_string(plane));
        std::vector<AgentHandle> found;
        theAgentManager().FindAgentsByClassifier(found, Classifier(2, 3, 4, 0));
        if (found.empty())
            return AgentHandle();
        found.back().GetAgent().MoveTo(static_cast<float>(x), static_cast<float>(y));
        return found.back();
    }
    fs::path WorldImages() const { return temp.Path() / "Worlds" / "TestWorld" / "Images"; }

    std::optional<displaytest::DisplayFixture> display;
    AgentHandle owner;
};

TEST_F(DisplayCommands, TheMainCameraMovesClampsCentresAndChangesMetaroom) {
    // The view is as large as the display over a larger background.
    EXPECT_EQ(Out("outv wndw outs \" \" outv wndh"), "800 600");
    const struct {
        const char* source;
        const char* view;
    } cases[] = {
        // Past the right edge: clamped to the metaroom's area, whose width
        // (right - left) is one less than the metaroom's.
        {"cmra 1000 100 0", "223 100 1023 700"},
        {"cmra 10 20 0", "10 20 810 620"},
        {"cmrp 500 400 0", "100 100 900 700"},  // centred
        {"cmrp 5 5 0", "0 0 800 600"},
    };
    for (const auto& c : cases) {
        Out(c.source);
        EXPECT_EQ(View(), c.view) << c.source;
    }
    Out("cmrp 500 400 0");
    EXPECT_EQ(Out("outv cmrx outs \" \" outv cmry"), "500 400");

    // CMRT centres on TARG's centre.
    // CMRT centres on TARG's centre (605, 505), clamped at the bottom.
    NewBox(600, 500);
    Out("enum 2 3 4 cmrt 0 next");
    EXPECT_EQ(View(), "205 167 1005 767");

    // A smooth move in the same metaroom waits for the ticks.
    Out("cmra 105 167 1");
    EXPECT_EQ(View(), "205 167 1005 767");
    for (int tick = 0; tick < 40; ++tick)
        theMainCamera().Update();
    EXPECT_EQ(View(), "105 167 905 767");
    // The target less what does not make a whole step of 4.
    Out("cmra 0 167 1");
    for (int tick = 0; tick < 40; ++tick)
        theMainCamera().Update();
    EXPECT_EQ(View(), "1 167 801 767");
}

// META takes the camera's position as it comes: one at the integers' edge
// keeps the view over the metaroom, on the main camera and a remote one,
// with and without a transition, and a smooth scroll from there ends.
TEST_F(DisplayCommands, MetaToTheEdgeOfTheIntegersKeepsTheViewOverTheMetaroom) {
    const struct {
        const char* source;
        const char* view;
    } cases[] = {
        {"meta 0 0 2147483647 0", "0 167 800 767"},
        {"meta 0 2147483647 1 0", "223 1 1023 601"},
        {"meta 0 2147483647 2147483647 1", "223 167 1023 767"},
        {"meta 1 2147483647 2147483647 0", "2000 0 2255 127"},
        {"meta 0 2147483647 2147483647 0 cmrp 500 400 1", "103 103 903 703"},  // whole steps of 4
    };
    for (const auto& c : cases) {
        Out("meta 0 -1 -1 0 cmra 0 0 0");
        Out(c.source);
        for (int tick = 0; tick < 40; ++tick)
            theMainCamera().Update();
        EXPECT_EQ(View(), c.view) << c.source;
    }
    AgentHandle remote = MakeCameraAgent();
    ASSERT_TRUE(remote.IsValid());
    Out("meta 0 2147483647 2147483647 0", remote);
    EXPECT_EQ(View(remote), "823 617 1023 767");
}

TEST_F(DisplayCommands, MovesIntoOtherMetaroomsGoThroughTheWorldWithoutPanning) {
    Out("cmra 2100 50 1");
    EXPECT_EQ(Out("outv meta"), "1");
    // Over the small background the view is the background's size, at
    // once even with pan 1.
    EXPECT_EQ(View(), "2000 0 2255 127");
    // A metaroom without a background changes the world's metaroom only.
    Out("cmrp 3100 10 0");
    EXPECT_EQ(Out("outv meta"), "2");
    EXPECT_EQ(View(), "2000 0 2255 127");

    const struct {
        const char* source;
        int error;
    } errors[] = {
        {"cmra 5000 5000 0", kNoMetaRoom},  // in no metaroom
        {"cmrp -10 -10 0", kNoMetaRoom},
        {"targ null cmrt 0", kInvalidAgent},
    };
    for (const auto& e : errors)
        ExpectError(e.source, e.error);
}

TEST_F(DisplayCommands, ARemoteCameraChosenOnTheMachineMovesZoomsAndReadsItsOwnView) {
    AgentHandle remote = MakeCameraAgent();
    ASSERT_TRUE(remote.IsValid());
    const std::string mainView = View();

    Out("cmrp 500 400 0", remote);
    EXPECT_EQ(Out("outv cmrx outs \" \" outv cmry", remote), "500 400");
    EXPECT_EQ(View(remote), "400 325 600 475");
    EXPECT_EQ(View(), mainView) << "the main camera stays";

    // WNDW and WNDH are right - left and bottom - top for either camera.
    for (const AgentHandle& camera : {remote, AgentHandle()})
        EXPECT_EQ(
            Out("outv wndw outs \" \" outv wndh", camera),
            Out("setv va00 wndr subv va00 wndl outv va00 outs \" \" setv va00 wndb subv va00 wndt outv va00", camera));
    EXPECT_EQ(Out("outv wndw outs \" \" outv wndh", remote), "200 150");

    // ZOOM acts on the chosen camera only.
    Out("zoom -10 -1 -1", remote);
    EXPECT_EQ(Out("outv wndw", remote), "190");
    Out("zoom -10 -1 -1");
    EXPECT_EQ(Out("outv wndw"), "800") << "the main camera does not zoom";

    // Into another metaroom the remote camera goes by itself, at once; the
    // world's metaroom stays.
    Out("cmra 2100 50 1", remote);
    EXPECT_EQ(Out("outv meta"), "0");
    std::string background;
    AgentHandle holder = remote;
    EXPECT_EQ(FindPartCamera(holder, kCameraPart)->GetBackgroundName(background), "Small.blk");
    // (2100, 50) is its new top-left, clamped: 190 wide since the zoom.
    EXPECT_EQ(Out("outv wndl outs \" \" outv wndt", remote), "2065 0");
    // A metaroom without a background leaves it where it is.
    Out("cmrp 3100 10 0", remote);
    EXPECT_EQ(Out("outv wndl outs \" \" outv wndt", remote), "2065 0");
    ExpectError("cmra 9000 9000 0", kNoMetaRoom, remote);
}

TEST_F(DisplayCommands, AKilledCameraAgentOrDestroyedCameraPartLeavesTheMainCamera) {
    const std::string reading = "outv wndl outs \" \" outv wndt outs \" \" outv meta outs \" \" outs bkgd 0";
    const std::string onMain = Out(reading);
    // The camera is chosen and moved, then its part or agent goes, all in one
    // run: the commands after it act on the main camera.
    for (const std::string loss : {"pat: kill 1", "kill targ"}) {
        ASSERT_TRUE(MakeCameraAgent().IsValid());
        EXPECT_EQ(Out("enum 2 6 1 scam targ 1 cmrp 500 400 0 " + loss + " next " + reading), onMain) << loss;
        Out("enum 2 6 1 kill targ next");

        AgentHandle remote = MakeCameraAgent();
        Out("enum 2 6 1 scam targ 1 " + loss + " next meta 1 -1 -1 0 bkgd 1 \"Small\" 0");
        EXPECT_EQ(Out("outv meta"), "1") << loss << ": the world's metaroom changed";
        Out("meta 0 -1 -1 0");
        EXPECT_EQ(View(remote), View()) << loss << ": a later choice of the lost part is the main camera";
        Out("enum 2 6 1 kill targ next");
    }
    EXPECT_TRUE(theMainCamera().GetRemoteCameras().empty());
}

TEST_F(DisplayCommands, TrackingFromScriptsPullsTheViewAndStops) {
    AgentHandle box = NewBox(400, 300);
    ASSERT_TRUE(box.IsValid());
    Out("cmra 0 0 0 enum 2 3 4 trck targ 50 50 2 0 next");
    EXPECT_EQ(Out("enum 2 3 4 doif trck eq targ outs \"tracked\" endi next"), "tracked");
    AgentHandle tracked;
    EXPECT_TRUE(theMainCamera().GetTrackedAgent(tracked) == box);

    // Out of the 400 x 300 rectangle at (200, 150): centre (705, 305) is
    // 105 to the right of its edge at x 600.
    box.GetAgent().MoveTo(700, 300);
    theMainCamera().Update();
    EXPECT_EQ(Out("outv wndl outs \" \" outv wndt"), "105 0");

    Out("trck null 0 0 0 0");
    theMainCamera().GetTrackedAgent(tracked);
    EXPECT_TRUE(tracked.IsNull());
    EXPECT_EQ(Out("doif trck eq null outs \"none\" endi"), "none");
}

TEST_F(DisplayCommands, TintsReplaceTheImageWithATintedCopy) {
    AgentHandle box = NewBox(100, 100);
    ASSERT_TRUE(box.IsValid());
    Out("enum 2 3 4 tint 255 128 128 128 128 next");
    EntityImage* image = box.GetAgent().GetEntityImage();
    ASSERT_NE(dynamic_cast<ClonedEntityImage*>(image), nullptr);
    EXPECT_EQ(image->GetGallery()->GetBitmap(0)->GetPixels()[0], 0xF800) << "red stays";
    EXPECT_EQ(image->GetGallery()->GetBitmap(1)->GetPixels()[0], 0x781E) << "blue takes red";
    EXPECT_TRUE(image->IsLinked());
    // A photograph taken in the same tick shows the tinted copy: the new
    // drawable's bounds are brought up to date for it.
    Out("snap \"tinted\" 105 105 10 10 0");
    const std::string photograph = ReadFile(WorldImages() / "tinted.s16");
    ASSERT_EQ(photograph.size(), 14u + 10u * 10u * 2u);
    EXPECT_EQ(U16At(photograph, 14), 0xF800);
    // So does the next tick's frame.
    Out("cmra 0 0 0");
    theSharedDrawList().SetBoundsUpdated(false);
    theMainCamera().Render(true, true);
    EXPECT_EQ(theDisplayEngine().GetDrawBuffer()->GetPixel(100, 100), 0xF800);

    // TNTW takes the world's table; indexes outside 0-255 make nothing.
    for (const char* index : {"-1", "256"})
        ExpectError(std::string("enum 2 3 4 tntw ") + index + " next", kValueOutOfRange);
    EXPECT_EQ(TheWorld().GetTintManagerCount(), 0u);
    Out("wtnt 1 128 128 128 0 0 enum 2 3 4 tntw 1 next");
    EXPECT_EQ(TheWorld().GetTintManagerCount(), 2u);
    // Without TARG the error comes after the table is made.
    ExpectError("targ null tntw 3", kInvalidAgent);
    EXPECT_EQ(TheWorld().GetTintManagerCount(), 4u);
    ExpectError("targ null tint 128 128 128 128 128", kInvalidAgent);
}

TEST_F(DisplayCommands, LinesAndTransparencyOnTarg) {
    AgentHandle box = NewBox(100, 100);
    ASSERT_TRUE(box.IsValid());
    Agent& agent = box.GetAgent();
    Out("enum 2 3 4 line 0 0 100 100 255 0 0 0 0 line 0 100 100 0 0 255 0 2 2 next");
    EXPECT_EQ(agent.GetEntityImage()->GetLines().size(), 2u);
    Out("enum 2 3 4 line 5 5 5 5 0 0 0 0 0 next");
    EXPECT_TRUE(agent.GetEntityImage()->GetLines().empty()) << "equal end points remove every line";
    // A removed line is kept and drawn again by the next LINE: listed while
    // drawn, out of the draw list once removed.
    Out("enum 2 3 4 line 0 0 100 100 255 0 0 0 0 next");
    ASSERT_EQ(agent.GetEntityImage()->GetLines().size(), 1u);
    const LineDrawable* line = agent.GetEntityImage()->GetLines().front();
    EXPECT_TRUE(line->IsValid());
    EXPECT_TRUE(theSharedDrawList().Contains(line));
    Out("enum 2 3 4 line 5 5 5 5 0 0 0 0 0 line 0 0 50 50 0 255 0 0 0 next");
    ASSERT_EQ(agent.GetEntityImage()->GetLines().size(), 1u);
    EXPECT_EQ(agent.GetEntityImage()->GetLines().front(), line) << "the kept line is reused";
    EXPECT_TRUE(theSharedDrawList().Contains(line));
    Out("enum 2 3 4 line 5 5 5 5 0 0 0 0 0 next");
    EXPECT_FALSE(theSharedDrawList().Contains(line));

    Out("enum 2 3 4 tran 0 0 next");
    EXPECT_FALSE(agent.transparencyAware);
    Out("enum 2 3 4 tran 1 0 next");
    EXPECT_TRUE(agent.transparencyAware);

    for (const char* source : {"targ null line 0 0 1 1 0 0 0 0 0", "targ null tran 1 0"})
        ExpectError(source, kInvalidAgent);
}

TEST_F(DisplayCommands, ALineDrawnAgainAtTheSameEndsIsClippedToTheViewOfTheMoment) {
    AgentHandle box = NewBox(100, 100);
    ASSERT_TRUE(box.IsValid());
    Agent& agent = box.GetAgent();
    // The same line each time, 900..950 across: out of the view at 0 and in
    // it at 200, where it starts 700 pixels in.
    const struct {
        const char* camera;
        bool inView;
        int screenX;
    } cases[] = {
        {"cmra 0 0 0", false, 0},    {"cmra 200 0 0", true, 700}, {"cmra 200 0 0", true, 700},
        {"cmra 150 0 0", true, 750}, {"cmra 0 0 0", false, 0},    {"cmra 200 0 0", true, 700},
    };
    for (const auto& c : cases) {
        Out(c.camera);
        Out("enum 2 3 4 line 5 5 5 5 0 0 0 0 0 line 900 40 950 60 255 0 0 0 0 next");
        ASSERT_EQ(agent.GetEntityImage()->GetLines().size(), 1u) << c.camera;
        LineDrawable* line = agent.GetEntityImage()->GetLines().front();
        EXPECT_EQ(line->IsValid(), c.inView) << c.camera;
        EXPECT_EQ(theSharedDrawList().Contains(line), c.inView) << c.camera;
        if (c.inView) {
            IntPoint start;
            EXPECT_EQ(line->GetPosition(start).x, c.screenX) << c.camera;
            EXPECT_EQ(start.y, 40) << c.camera;
        }
    }
}

TEST_F(DisplayCommands, APortLineStartsAtTheOutputRoundedToNearestWithHalvesToEven) {
    AgentHandle input = NewBox(300, 300);
    ASSERT_TRUE(input.IsValid());
    Agent& inputAgent = input.GetAgent();
    Out("new: simp 2 3 5 \"box\" 2 0 5");
    std::vector<AgentHandle> found;
    theAgentManager().FindAgentsByClassifier(found, Classifier(2, 3, 5, 0));
    ASSERT_EQ(found.size(), 1u);
    Agent& outputAgent = found[0].GetAgent();
    outputAgent.ports.CreateOutputPort(0, "o", "", Vector2D());
    inputAgent.ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    InputPort* port = inputAgent.ports.GetInputPort(0);
    port->Connect(outputAgent.ports.GetOutputPort(0));
    const struct {
        float x, y;
        int lineX, lineY;
    } cases[] = {
        {100.5f, 50.5f, 100, 50}, {101.5f, 51.5f, 102, 52}, {100.25f, 50.75f, 100, 51}, {99.5f, 48.5f, 100, 48}};
    for (const auto& c : cases) {
        outputAgent.MoveTo(c.x, c.y);
        inputAgent.ResetLines();
        inputAgent.UpdatePorts();
        ASSERT_EQ(port->GetConnectedOutput(), outputAgent.ports.GetOutputPort(0)) << c.x;
        ASSERT_EQ(inputAgent.GetEntityImage()->GetLines().size(), 1u) << c.x;
        IntPoint start;
        inputAgent.GetEntityImage()->GetLines().front()->GetPosition(start);
        EXPECT_EQ(start, IntPoint(c.lineX, c.lineY)) << c.x << ", " << c.y;
    }
    port->Disconnect();
}

TEST_F(DisplayCommands, APortLineRedrawnEveryTickFollowsTheViewItsEndsAndTheDrawOrder) {
    // The line runs from the output's port to the input's at (900, 700).
    // From (950, 720) it is out of the view at the origin and in it with the
    // camera asked to (200, 168), whose top the metaroom holds at 167; from
    // (790, 590) it is in the view at the origin.
    AgentHandle input = NewBox(900, 700);
    ASSERT_TRUE(input.IsValid());
    Agent& inputAgent = input.GetAgent();
    Out("new: simp 2 3 5 \"box\" 2 0 5");
    std::vector<AgentHandle> found;
    theAgentManager().FindAgentsByClassifier(found, Classifier(2, 3, 5, 0));
    ASSERT_EQ(found.size(), 1u);
    Agent& outputAgent = found[0].GetAgent();
    outputAgent.ports.CreateOutputPort(0, "o", "", Vector2D());
    inputAgent.ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    InputPort* port = inputAgent.ports.GetInputPort(0);
    port->Connect(outputAgent.ports.GetOutputPort(0));
    const int plane = theAppHost().GetPlaneForLines();
    // Between the ticks another agent's line may join the lines' plane: the
    // port line, drawn again, goes after it.
    Out("new: simp 2 3 6 \"box\" 2 0 5");
    const struct {
        const char* camera;
        float outputX, outputY;
        bool lineJoinsFirst;
        bool inView;
        int screenX, screenY;
        IntRect bounds;  // out of view: (0, 0, dx, dy) of the world ends
    } ticks[] = {
        {"cmra 0 0 0", 950, 720, false, false, 0, 0, IntRect(0, 0, -50, -20)},
        {"cmra 0 0 0", 950, 720, false, false, 0, 0, IntRect(0, 0, -50, -20)},
        {"cmra 0 0 0", 960, 720, false, false, 0, 0, IntRect(0, 0, -60, -20)},
        {"cmra 200 168 0", 960, 720, false, true, 760, 553, {}},
        {"cmra 200 168 0", 960, 720, true, true, 760, 553, {}},
        {"cmra 200 168 0", 950, 720, true, true, 750, 553, {}},
        {"cmra 0 0 0", 950, 720, false, false, 0, 0, IntRect(0, 0, -50, -20)},
        {"cmra 0 0 0", 790, 590, false, true, 790, 590, {}},
        {"cmra 0 0 0", 950, 720, false, false, 0, 0, IntRect(0, 0, -50, -20)},
        {"cmra 200 168 0", 950, 720, true, true, 750, 553, {}},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(std::string(t.camera) + " output at " + std::to_string(t.outputX) + ", " +
                     std::to_string(t.outputY));
        Out(t.camera);
        outputAgent.MoveTo(t.outputX, t.outputY);
        if (t.lineJoinsFirst)
            Out("enum 2 3 6 line 5 5 5 5 0 0 0 0 0 line 400 300 450 320 255 0 0 0 0 next");
        inputAgent.Update();
        ASSERT_EQ(port->GetConnectedOutput(), outputAgent.ports.GetOutputPort(0));
        ASSERT_EQ(inputAgent.GetEntityImage()->GetLines().size(), 1u);
        LineDrawable* line = inputAgent.GetEntityImage()->GetLines().front();
        EXPECT_EQ(line->IsValid(), t.inView);
        EXPECT_EQ(theSharedDrawList().Contains(line), t.inView);
        EXPECT_EQ(line->GetPlane(), plane);
        if (t.inView) {
            IntPoint start;
            line->GetPosition(start);
            EXPECT_EQ(start, IntPoint(t.screenX, t.screenY));
            EXPECT_EQ(theSharedDrawList().GetPlanes().at(plane).back(), line) << "drawn again, listed last";
        } else {
            EXPECT_EQ(line->GetBounds(), t.bounds);
        }
    }
    port->Disconnect();
}

TEST_F(DisplayCommands, APortLineLeftOutOfViewIsPlacedAgainAfterItsImageOrItsLinesChange) {
    // The line from the output at (950, 720) to the input at (900, 700) is
    // out of the view at the origin in every tick. Between ticks its image
    // changes plane, or the agent's own line takes its place: the next tick
    // must set it back as drawing it out of view sets it.
    AgentHandle input = NewBox(900, 700);
    ASSERT_TRUE(input.IsValid());
    Agent& inputAgent = input.GetAgent();
    Out("new: simp 2 3 5 \"box\" 2 0 5");
    std::vector<AgentHandle> found;
    theAgentManager().FindAgentsByClassifier(found, Classifier(2, 3, 5, 0));
    ASSERT_EQ(found.size(), 1u);
    Agent& outputAgent = found[0].GetAgent();
    outputAgent.ports.CreateOutputPort(0, "o", "", Vector2D());
    inputAgent.ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    InputPort* port = inputAgent.ports.GetInputPort(0);
    port->Connect(outputAgent.ports.GetOutputPort(0));
    outputAgent.MoveTo(950, 720);
    Out("cmra 0 0 0");
    const int plane = theAppHost().GetPlaneForLines();
    const struct {
        const char* between;
        std::function<void()> change;
    } changes[] = {
        {"nothing", [] {}},
        {"nothing again", [] {}},
        {"the image's plane", [&] { inputAgent.GetEntityImage()->SetPlane(plane + 3); }},
        {"nothing after the plane", [] {}},
        {"the agent's own line in view",
         [&] {
             inputAgent.ResetLines();
             inputAgent.DrawLine(0, 0, 100, 100, 255, 0, 0, 0, 0, 0);
         }},
        {"nothing after the line", [] {}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.between);
        c.change();
        inputAgent.Update();
        ASSERT_EQ(port->GetConnectedOutput(), outputAgent.ports.GetOutputPort(0));
        ASSERT_EQ(inputAgent.GetEntityImage()->GetLines().size(), 1u);
        LineDrawable* line = inputAgent.GetEntityImage()->GetLines().front();
        EXPECT_FALSE(line->IsValid());
        EXPECT_FALSE(theSharedDrawList().Contains(line));
        EXPECT_EQ(line->GetPlane(), plane);
        EXPECT_EQ(line->GetBounds(), IntRect(0, 0, -50, -20));
    }
    port->Disconnect();
}

TEST_F(DisplayCommands, DebugMapRefreshAndTheFullScreenSwitch) {
    MainCamera& main = theMainCamera();
    main.CreateMapImage();
    DisplayEngine& engine = theDisplayEngine();
    Out("dmap 1");
    EXPECT_EQ(engine.GetShownFastDrawingObjects().size(), 1u);
    Out("dmap 0");
    EXPECT_TRUE(engine.GetShownFastDrawingObjects().empty());

    // FRSH draws the whole view again.
    Out("cmra 0 0 0");
    engine.GetDrawBuffer()->Fill(0x0001, platform::SurfaceRect{0, 0, 800, 600});
    Out("frsh");
    EXPECT_EQ(engine.GetDrawBuffer()->GetPixel(10, 10), cameratest::WorldPixel(10, 10));

    // WDOW asks; the window's next message switches.
    EXPECT_EQ(Out("outv wdow"), "0");
    Out("wdow");
    EXPECT_EQ(host.fullScreenToggleRequests, 1);
    main.ToggleFullScreen();
    EXPECT_EQ(Out("outv wdow"), "1");
    main.ToggleFullScreen();
    EXPECT_EQ(Out("outv wdow"), "0");
}

TEST_F(DisplayCommands, SnapWritesAPhotographIntoTheWorldsImages) {
    Out("snap \"shot\" 500 400 160 120 50");
    const std::string bytes = ReadFile(WorldImages() / "shot.s16");
    ASSERT_EQ(bytes.size(), 14u + 160u * 120u * 2u);
    EXPECT_EQ(U16At(bytes, 0), 1) << "565";
    EXPECT_EQ(U16At(bytes, 10), 160);
    EXPECT_EQ(U16At(bytes, 12), 120);
    EXPECT_EQ(U16At(bytes, 14), cameratest::WorldPixel(420, 340));
    EXPECT_TRUE(theMainCamera().GetRemoteCameras().empty()) << "the temporary camera is gone";
    const auto& basement = TheWorld().GetFilesForBasement();
    ASSERT_EQ(basement.size(), 1u);
    EXPECT_EQ(basement[0].GetFullPath(), (WorldImages() / "shot.s16").string());

    // The zoom factor has no effect.
    Out("snap \"other\" 500 400 160 120 100");
    EXPECT_EQ(ReadFile(WorldImages() / "other.s16"), bytes);

    // An odd width: left is the centre less half the width, rounded down.
    Out("snap \"odd\" 200 100 101 10 0");
    const std::string odd = ReadFile(WorldImages() / "odd.s16");
    ASSERT_EQ(odd.size(), 14u + 101u * 10u * 2u);
    EXPECT_EQ(U16At(odd, 14), cameratest::WorldPixel(150, 95));
    EXPECT_EQ(U16At(odd, 14 + 2 * 100), cameratest::WorldPixel(250, 95));
}

// The debug map's lines are drawn over the main frame; a photograph's
// camera draws into its own surface, which they never reach.
TEST_F(DisplayCommands, TheMapOverlayStaysOutOfPhotographs) {
    theMainCamera().CreateMapImage();
    Out("cmra 0 0 0 setv va03 addr 0 400 600 350 350 450 450 dmap 1 snap \"mapped\" 500 400 160 120 0");
    const std::string bytes = ReadFile(WorldImages() / "mapped.s16");
    ASSERT_EQ(bytes.size(), 14u + 160u * 120u * 2u);
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            wrong += U16At(bytes, 14 + 2 * static_cast<std::size_t>(y * 160 + x)) !=
                     cameratest::WorldPixel(420 + x, 340 + y);
    EXPECT_EQ(wrong, 0);
    theMainCamera().Render(true, true);
    EXPECT_NE(theDisplayEngine().GetDrawBuffer()->GetPixel(450, 350), cameratest::WorldPixel(450, 350))
        << "the main frame shows the room's ceiling";
    Out("dmap 0");
}

TEST_F(DisplayCommands, SnapOfABadNameOrSizeWritesNothing) {
    // Names with a folder are refused quietly; names that would leave the
    // Images directory are run errors.
    for (const char* name : {"", ".", "a/b", "a\\\\b"})
        Out(std::string("snap \"") + name + "\" 500 400 160 120 0");
    for (const char* name : {"..", "/tmp/omb_snap", "../shot"})
        EXPECT_TRUE(Run(std::string("snap \"") + name + "\" 500 400 160 120 0").failed) << name;
    const char* const sizes[] = {"0 120", "160 0", "-5 120", "160 -1", "70000 120", "160 65536"};
    for (const char* size : sizes)
        Out(std::string("snap \"sized\" 500 400 ") + size + " 0");
    std::size_t files = 0;
    if (fs::exists(WorldImages()))
        files =
            static_cast<std::size_t>(std::distance(fs::directory_iterator(WorldImages()), fs::directory_iterator()));
    EXPECT_EQ(files, 0u);
    EXPECT_FALSE(fs::exists("/tmp/omb_snap.s16"));
    EXPECT_TRUE(TheWorld().GetFilesForBasement().empty());
    EXPECT_TRUE(theMainCamera().GetRemoteCameras().empty());
}

TEST_F(DisplayCommands, SnaxFindsPhotographsAndLoftLetsUnusedFilesGo) {
    display->Write("Images", "drawn.c16", sprite_writer::MakeC16(1, {sprite_writer::Filled(4, 4, 0x1234)}));
    Out("snap \"shot\" 500 400 16 12 0");
    const struct {
        const char* source;
        const char* output;
    } cases[] = {
        {"outv snax \"shot\"", "1"},    {"outv snax \"drawn\"", "1"},  // a .c16 counts
        {"outv snax \"missing\"", "0"}, {"outv snax \"Images/shot\"", "0"}, {"outv snax \"\"", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Out(c.source), c.output) << c.source;
    EXPECT_TRUE(Run("outv snax \"../Images/shot\"").failed);

    AgentHandle box = NewBox(100, 100);
    ASSERT_TRUE(box.IsValid());
    const World& world = TheWorld();
    EXPECT_EQ(Out("outv loft \"box\""), "1") << "an agent shows it";
    EXPECT_TRUE(world.GetFilesForAttic().empty());
    EXPECT_EQ(Out("outv loft \"shot\""), "0");
    ASSERT_EQ(world.GetFilesForAttic().size(), 1u);
    EXPECT_EQ(world.GetFilesForAttic()[0].GetFileName(), "shot.s16");
    for (const char* name : {"", "a/b"})
        EXPECT_EQ(Out(std::string("outv loft \"") + name + "\""), "0") << name;
    for (const char* name : {"..", "/etc/passwd"})
        EXPECT_TRUE(Run(std::string("outv loft \"") + name + "\"").failed) << name;
    EXPECT_EQ(world.GetFilesForAttic().size(), 1u) << "bad names mark nothing";
}

// Scripts' integers at the ends of the range, where they size or place
// something: each line ends in a plain answer or a run error with a
// message, and nothing it computes overflows.
TEST_F(DisplayCommands, ExtremeIntegersEndInAnAnswerOrARunError) {
    const std::string lowest = "setv va00 -2147483647 subv va00 1 ";
    const struct {
        std::string source;
        int error;  // -1 for a plain answer
    } cases[] = {
        // Image counts beyond the file's two images, for each kind of agent.
        {"new: simp 3 99 77 \"box\" 2147483647 0 2000 pose 1", -1},
        {"new: comp 3 99 78 \"box\" 2147483647 0 2000 pose 1", -1},
        {"new: vhcl 3 99 79 \"box\" 2147483647 0 2000 pose 1", -1},
        {"new: simp 3 99 76 \"box\" 2147483647 1 2000 pose 0", -1},
        // A graph line of more values than a graph may keep.
        {"new: comp 3 99 82 \"box\" 2 0 2000 pat: grph 1 \"box\" 0 0 0 1 2147483647 part 1 "
         "grpl 255 0 0 0 1 grpv 0 5",
         -1},
        // Line ends and tracking rectangles far outside any world.
        {"new: simp 3 99 80 \"box\" 2 0 2000 " + lowest + "line va00 1 1 1 1 1 1 1 1", -1},
        {"new: simp 3 99 80 \"box\" 2 0 2000 line 1 1 2147483647 2147483647 1 1 1 1 1", -1},
        {"new: simp 3 99 80 \"box\" 2 0 2000 " + lowest + "line va00 va00 2147483647 2147483647 1 1 1 0 0", -1},
        {"new: simp 3 99 81 \"box\" 2 0 2000 " + lowest + "trck targ va00 1 1 1", -1},
        {"new: simp 3 99 81 \"box\" 2 0 2000 " + lowest + "trck targ 1 va00 1 1", -1},
        {"new: simp 3 99 81 \"box\" 2 0 2000 trck targ 2147483647 2147483647 1 1", -1},
        // Photographs centred at the ends of the range.
        {"snap \"far\" 2147483647 1 100 100 100", -1},
        {lowest + "snap \"far\" va00 va00 100 100 100", -1},
        {lowest + "snap \"far\" va00 2147483647 65535 65535 100", -1},
        // The automaton ahead by more cycles than one instruction may take.
        {"doca 2147483647", kValueOutOfRange},
        {"doca 10001", kValueOutOfRange},
        {"doca 3", -1},
        // History searches from the last index, and beyond it.
        {"outv hist find \"no-such-moniker\" 5 2147483647", -1},
        {"outv hist finr \"no-such-moniker\" 5 2147483647", -1},
        {lowest + "outv hist find \"no-such-moniker\" 5 va00", -1},
        {lowest + "outv hist finr \"no-such-moniker\" 5 va00", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const RunResult result = Run(c.source);
        if (c.error < 0) {
            EXPECT_FALSE(result.failed) << result.error;
        } else {
            EXPECT_TRUE(result.failed);
            EXPECT_EQ(result.error, theCatalogue().Get("skiv", c.error));
        }
        // The tracked agent pulls the camera with its rectangle.
        theMainCamera().Update();
    }
    Out("trck null 0 0 0 0");
    EXPECT_TRUE(theMainCamera().GetRemoteCameras().empty()) << "photographs leave no camera behind";

    // A remote camera zoomed and centred at the ends of the range keeps a
    // view it can show: steps past the display's size change nothing.
    AgentHandle remote = MakeCameraAgent();
    ASSERT_TRUE(remote.IsValid());
    const struct {
        std::string source;
        const char* size;
    } zooms[] = {
        {"zoom 2147483647 -1 -1", "200 150"},
        {lowest + "zoom va00 -1 -1", "200 150"},
        {"zoom 10 2147483647 2147483647", "210 160"},
        {lowest + "zoom -10 va00 va00", "200 150"},
    };
    for (const auto& zoom : zooms) {
        SCOPED_TRACE(zoom.source);
        Out(zoom.source, remote);
        EXPECT_EQ(Out("outv wndw outs \" \" outv wndh", remote), zoom.size);
    }

    // Image counts are held to the file's images past the first: the
    // tables sized by them too.
    std::vector<AgentHandle> made;
    theAgentManager().FindAgentsByClassifier(made, Classifier(3, 99, 0, 0));
    for (const AgentHandle& agent : made) {
        const int species = static_cast<int>(agent.GetAgent().classifier.Species());
        if (species < 76 || species > 79)
            continue;
        SCOPED_TRACE(species);
        const std::size_t images = species == 76 ? 1u : 2u;
        EXPECT_EQ(agent.GetAgent().pickupHandles.size(), images);
        EXPECT_EQ(agent.GetAgent().pickupPoints.size(), images);
    }
    const RunResult pastTheFile = Run("enum 3 99 77 pose 2 next");
    EXPECT_TRUE(pastTheFile.failed);
    EXPECT_FALSE(pastTheFile.error.empty());

    // A map whose grid would need more cells than a map holds is refused,
    // and the map keeps its size.
    EXPECT_EQ(Out("mapd 2147483647 2147483647 outv mapw outs \" \" outv maph"), "10000 10000");
    EXPECT_EQ(Out("mapd 6553600 1000 outv mapw"), "6553600");
    EXPECT_EQ(Out("mapd 6553700 1000 outv mapw"), "6553600");
}

TEST_F(DisplayCommands, HistorySearchesFromTheEndsOfTheEventsFindNothingPastThem) {
    Out("hist evnt \"m\" 3 \"\" \"\" hist evnt \"m\" 4 \"\" \"\" hist evnt \"m\" 3 \"\" \"\"");
    const struct {
        const char* from;
        const char* find;
        const char* finr;
    } cases[] = {
        {"-1", "0", "2"}, {"0", "2", "-1"}, {"1", "2", "0"},
        {"2", "-1", "0"}, {"3", "-1", "2"}, {"2147483647", "-1", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(Out(std::string("outv hist find \"m\" 3 ") + c.from), c.find);
        EXPECT_EQ(Out(std::string("outv hist finr \"m\" 3 ") + c.from), c.finr);
    }
}

}  // namespace
