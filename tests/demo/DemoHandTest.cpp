// The hand in the demo world, as the README promises it: a left click on
// the top of a creature's head pats it (the needs the pat eases, loneliness
// and boredom, fall) and a left click on its body slaps it (pain and fear
// rise). The demo game, with its generated content, runs in the test's
// process; a creature of the demo's genome, held still, is clicked once with
// the window on a virtual X server (the pointer moved and the button pressed
// there) and once headless, with the mouse's events pushed into the
// window's queue as SDL would give them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/PointerAgent.h"
#include "display/MainCamera.h"
#include "support/InProcessGame.h"
#include "support/TestGameName.h"
#include "tools/demo_content/DemoGenome.h"
#ifdef OMB_TEST_HAVE_X11
#include "support/XvfbDisplay.h"
#endif

// With a display, SDL's video starts the system's message bus library, which
// keeps a buffer it never frees: that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

namespace genome = demo_content::genome;

// A point of the world, where the pointer's top-left stands for a click.
struct Point {
    int x = 0;
    int y = 0;
};

// The chemicals of the needs a pat and a slap move, as the demo's genome has
// them.
struct Drives {
    float lonely = 0, bored = 0, pain = 0, scared = 0;
};

// Whether condition holds, tried again after each step, within half a
// minute: a click through an X server on a loaded machine may take a while
// to arrive.
bool Eventually(const std::function<bool()>& condition, const std::function<void()>& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
    }
    return true;
}

class DemoHand : public ::testing::Test {
protected:
    // Ticks enough for the chemistry to take needs set by a script.
    static constexpr int kSettleTicks = 20;

    void TearDown() override { demo.reset(); }

    // Starts the demo game with the environment given, opens its world
    // "Demo" and leaves one creature in it, held still, alone.
    // whileStarting, when given, runs on a thread of its own until the
    // engine has started (the flag it is given is then set).
    void StartDemo(const std::vector<std::string>& environment,
                   const std::function<void(const std::atomic<bool>&)>& whileStarting) {
        demo.emplace(TestGameName("OmbHand" + std::to_string(getpid())));
        demo->environment = environment;
        const std::string content =
            std::string(OMB_BIN_DIR) + "/omb_demo_content '" + (demo->root / "demo").string() + "'";
        ASSERT_EQ(std::system(content.c_str()), 0) << content;
        std::atomic<bool> started{false};
        std::thread watcher([&] {
            if (whileStarting)
                whileStarting(started);
        });
        const bool ok = engine_game::StartInProcess(*demo);
        started = true;
        watcher.join();
        ASSERT_TRUE(ok) << demo->EngineOutput();

        Output("wrld \"Demo\" load \"Demo\"");
        for (int tick = 0; tick < 100 && Output("outs wnam") != "Demo"; ++tick)
            Tick();
        ASSERT_EQ(Output("outs wnam"), "Demo") << demo->EngineOutput();
        // Only the creature: no ball, fruit or egg lies over it.
        Output("enum 2 0 0 kill targ next");
        creature = Output(
            "new: simp 1 1 1 \"egg\" 1 0 500 seta va00 targ gene load va00 1 \"demo_amber\" "
            "new: crea 4 va00 1 1 0 attr 199 perm 50 mvsf 450 540 born zomb 1 kill va00 outv unid");
        ASSERT_FALSE(creature.empty());
        for (int tick = 0; tick < 40; ++tick)
            Tick();
    }

    void Tick() { demo->inProcess->Tick(); }
    std::string Output(const std::string& script) {
        const engine_game::ToolResult result = demo->inProcess->Request("execute\n" + script);
        EXPECT_EQ(result.exitCode, 0) << script << "\n" << result.out;
        return result.out;
    }

    // A point of the creature's head top and one of its body, for the
    // pointer's top-left, where the creature is also what lies under the
    // pointer's hotspot: the middle one of each.
    void FindClickPoints() {
        AgentHandle found = theAgentManager().GetCreatureByIndex(0);
        ASSERT_TRUE(found.IsValid());
        Agent& agent = found.GetAgent();
        AgentHandle& pointer = thePointer();
        const Vector2D hotspot = static_cast<PointerAgent&>(pointer.GetAgent()).GetHotspot();
        std::vector<Point> head, body;
        const int left = static_cast<int>(agent.position.x), top = static_cast<int>(agent.position.y);
        for (int y = top; y < top + static_cast<int>(agent.height); ++y)
            for (int x = left; x < left + static_cast<int>(agent.width); ++x) {
                const Vector2D spot(static_cast<float>(x) + hotspot.x, static_cast<float>(y) + hotspot.y);
                if (theAgentManager().FindNonPointerAgentAt(pointer, spot).GetAgentPointer() != &agent)
                    continue;
                const int action = agent.ClickAction(x, y);
                if (action == 0)
                    head.push_back({x, y});
                else if (action == 2)
                    body.push_back({x, y});
            }
        ASSERT_FALSE(head.empty()) << "no point of the head top lies under the hotspot";
        ASSERT_FALSE(body.empty()) << "no point of the body lies under the hotspot";
        headTop = head[head.size() / 2];
        bodyPoint = body[body.size() / 2];
    }

    // The point of the window that shows a point of the world.
    static Point OnScreen(Point world) {
        theMainCamera().WorldToScreen(world.x, world.y);
        return world;
    }
    // Whether the pointer stands at a point of the world.
    static bool PointerAt(Point world) {
        const Vector2D& at = thePointer().GetAgent().position;
        return static_cast<int>(at.x) == world.x && static_cast<int>(at.y) == world.y;
    }

    // Sets the needs the clicks move to the middle of their range; the
    // chemistry takes the change at its next update.
    void SetDrives() {
        for (int drive : {genome::kLonely, genome::kBored, genome::kPain, genome::kScared})
            Output("targ agnt " + creature + " driv " + std::to_string(drive) + " -1 driv " + std::to_string(drive) +
                   " 0.5");
        for (int tick = 0; tick < kSettleTicks; ++tick)
            Tick();
    }
    // The chemicals of the needs, as the creature's chemistry holds them at
    // this moment (a stimulus changes them at once; the drives follow at the
    // next update of the chemistry).
    Drives ReadDrives() {
        std::string script = "targ agnt " + creature;
        for (int drive : {genome::kLonely, genome::kBored, genome::kPain, genome::kScared})
            script += " outv chem " + std::to_string(genome::DriveChemical(drive)) + " outs \" \"";
        std::istringstream words(Output(script));
        Drives drives;
        words >> drives.lonely >> drives.bored >> drives.pain >> drives.scared;
        return drives;
    }

    // Clicks at a point of the world with click, then steps the world a tick
    // at a time until the click's stimulus reaches the creature: the tick in
    // which the chemical that marks it (mark) moves by more than a change
    // that nothing else gives it in one tick. before and after are the
    // chemicals either side of that tick, so what the stimulus did is read
    // apart from what moves them over other ticks, however long the click
    // takes to arrive.
    ::testing::AssertionResult StimulusArrives(const std::function<void(Point)>& click, Point at,
                                               const std::function<float(const Drives&)>& mark, float change,
                                               Drives& before, Drives& after) {
        click(at);
        if (::testing::Test::HasFatalFailure())
            return ::testing::AssertionFailure() << "the click was not made";
        after = ReadDrives();
        const bool arrived = Eventually([&] { return std::fabs(mark(after) - mark(before)) > change; },
                                        [&] {
                                            before = after;
                                            Tick();
                                            after = ReadDrives();
                                        });
        if (!arrived)
            return ::testing::AssertionFailure() << "the click's stimulus did not reach the creature";
        return ::testing::AssertionSuccess();
    }

    // Clicks the head top, then the body, with click(point of the world),
    // each looked for where the creature stands then, and checks what each
    // click's stimulus did to the creature's needs.
    void PatThenSlap(const std::function<void(Point)>& click) {
        SetDrives();
        ASSERT_NO_FATAL_FAILURE(FindClickPoints());
        Drives before = ReadDrives(), after;
        // The pat's stimulus: loneliness down by 0.2, boredom by 0.3.
        ASSERT_TRUE(StimulusArrives(
            click, headTop, [](const Drives& d) { return d.lonely; }, 0.1f, before, after))
            << "a pat on the head eased no loneliness";
        EXPECT_LT(after.lonely, before.lonely - 0.1f) << "a pat on the head eased no loneliness";
        EXPECT_LT(after.bored, before.bored - 0.15f) << "a pat on the head eased no boredom";
        EXPECT_LT(after.pain, before.pain + 0.05f) << "a pat hurt";

        SetDrives();
        ASSERT_NO_FATAL_FAILURE(FindClickPoints());
        before = ReadDrives();
        // The slap's stimulus: pain up by 0.3, fear by 0.1.
        ASSERT_TRUE(StimulusArrives(
            click, bodyPoint, [](const Drives& d) { return d.pain; }, 0.15f, before, after))
            << "a slap on the body did not hurt";
        EXPECT_GT(after.pain, before.pain + 0.15f) << "a slap on the body did not hurt";
        EXPECT_GT(after.scared, before.scared + 0.05f) << "a slap on the body did not scare";
        EXPECT_GT(after.lonely, before.lonely - 0.05f) << "a slap eased loneliness";
    }

    std::optional<engine_game::DemoGame> demo;
    std::string creature;  // its unique id
    Point headTop, bodyPoint;
};

// Headless: the mouse's motion and a left press and release pushed into
// SDL's queue, as the window would take them from the system.
TEST_F(DemoHand, APatAndASlapWithInjectedClicksMoveTheCreaturesNeeds) {
    ASSERT_NO_FATAL_FAILURE(StartDemo({}, nullptr));
    PatThenSlap([this](Point world) {
        const Point shown = OnScreen(world);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = shown.x;
        motion.motion.y = shown.y;
        ASSERT_EQ(SDL_PushEvent(&motion), 1) << SDL_GetError();
        for (int tick = 0; tick < 20 && !PointerAt(world); ++tick)
            Tick();
        ASSERT_TRUE(PointerAt(world));
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event press{};
            press.type = type;
            press.button.button = SDL_BUTTON_LEFT;
            press.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            press.button.x = shown.x;
            press.button.y = shown.y;
            ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
        }
    });
}

#ifdef OMB_TEST_HAVE_X11

// In the window on an X server: the system's pointer moved over the
// creature, and the left button pressed and released there.
TEST_F(DemoHand, APatAndASlapInTheWindowMoveTheCreaturesNeeds) {
    XvfbDisplay x;
    if (!x.Started())
        GTEST_SKIP() << "No X server for windowed tests: " << x.Failure();
    // The engine goes before the X server it draws on.
    struct EngineFirst {
        std::optional<engine_game::DemoGame>& demo;
        ~EngineFirst() { demo.reset(); }
    } engineFirst{demo};
    const std::string game = TestGameName("OmbHand" + std::to_string(getpid()));
    // A dialog during start-up would wait for a person: it is closed, and
    // fails the test.
    std::string unexpected;
    ASSERT_NO_FATAL_FAILURE(
        StartDemo({"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.Name()}, [&](const std::atomic<bool>& started) {
            XID box = 0;
            XvfbDisplay::Eventually([&] { return started || (box = x.FindShownWindowOtherThan(game, unexpected)); });
            if (box)
                x.AskToClose(box);
        }));
    ASSERT_EQ(unexpected, "") << "a dialog came at start-up";
    XID window = 0;
    ASSERT_TRUE(
        XvfbDisplay::Eventually([&] { return (window = x.FindWindow(game + " - ", true)) != 0; }, [this] { Tick(); }));
    const auto place = x.PlaceOf(window);
    ASSERT_TRUE(place);

    PatThenSlap([&](Point world) {
        const Point shown = OnScreen(world);
        x.MovePointer(place->left + shown.x, place->top + shown.y);
        ASSERT_TRUE(XvfbDisplay::Eventually([&] { return PointerAt(world); }, [this] { Tick(); }))
            << "the pointer did not follow the mouse";
        for (const int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = x.Connection();
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(x.Connection());
            event.xbutton.x = shown.x;
            event.xbutton.y = shown.y;
            event.xbutton.x_root = place->left + shown.x;
            event.xbutton.y_root = place->top + shown.y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            event.xbutton.time = CurrentTime;
            XSendEvent(x.Connection(), window, False, NoEventMask, &event);
        }
        XFlush(x.Connection());
        // The press reaches the engine's queue through the server.
        XSync(x.Connection(), False);
    });
}

#endif

}  // namespace
