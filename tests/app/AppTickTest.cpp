// The application's command line and what one tick does with the requests
// and the keys it finds.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"

#include <chrono>
#include <string>
#include <vector>

#include "app/App.h"
#include "common/KeyboardFocus.h"
#include "app/OmbrelianMain.h"
#include "platform/WindowMessages.h"
#include "skiv/SKIVVar.h"
#include "world/World.h"

namespace {

TEST(AppCommandLine, PrefixGameNameAndMissingName) {
    struct Case {
        std::string line;
        bool accepted;
        std::string game;
        bool autokill;
    };
    const Case cases[] = {
        {"Demo", true, "Demo", false},
        {"--autokill Demo", true, "Demo", true},
        // Only the prefix with its blank counts; the rest is taken unchanged.
        {"--autokillDemo", true, "--autokillDemo", false},
        {" Demo", true, " Demo", false},
        {"--autokill  Lantern Bay", true, " Lantern Bay", true},
        {"\"Demo\"", true, "\"Demo\"", false},
        {"", false, "", false},
        {"--autokill ", false, "", true},
    };
    for (const Case& c : cases) {
        App app;
        EXPECT_EQ(app.ProcessCommandLine(c.line), c.accepted) << c.line;
        EXPECT_EQ(app.GetGameName(), c.game) << c.line;
        EXPECT_EQ(app.IsAutoKill(), c.autokill) << c.line;
    }
}

class CharacterTaker : public KeyboardFocus {
public:
    std::vector<int> taken;
    bool TakeCharacter(int character) override {
        taken.push_back(character);
        return true;
    }
};

// An application of its own with a world whose debug keys are on.
struct TickingApp {
    App app;
    World* world = new World();
    TickingApp() {
        apptest::LoadDemoCatalogue();
        world->Init();
        world->GetGameVariable("engine_debug_keys").SetInteger(1);
        app.AdoptWorld(std::unique_ptr<World>(world));
    }
};

TEST(AppTick, NumericKeypadSetsThePermissionHighlightAndCharactersGoToTheFocus) {
    TickingApp t;
    InputManager& input = t.app.GetInputManager();
    // Without a window in front Shift never reads as held: the keypad keys
    // are the unshifted debug keys.
    const int expected[] = {1, 2, 4, 8, 16, 32, 0};
    for (int key = 0; key < 7; ++key) {
        input.AddKeyDown(VK_NUMPAD0 + 6);  // an earlier key of the same tick
        input.AddKeyDown(VK_NUMPAD0 + key);
        t.app.HandleInput();
        input.FlushEventBuffer();
        EXPECT_EQ(t.app.GetPermissionHighlight(), expected[key]) << "numpad " << key;
    }

    // Other keys, key releases and the debug keys switched off leave it.
    input.AddKeyDown(VK_NUMPAD0 + 3);
    t.app.HandleInput();
    input.FlushEventBuffer();
    input.AddKeyDown('A');
    input.AddKeyUp(VK_NUMPAD0);
    t.app.HandleInput();
    input.FlushEventBuffer();
    EXPECT_EQ(t.app.GetPermissionHighlight(), 8);
    t.world->GetGameVariable("engine_debug_keys").SetInteger(2);
    input.AddKeyDown(VK_NUMPAD0);
    t.app.HandleInput();
    input.FlushEventBuffer();
    EXPECT_EQ(t.app.GetPermissionHighlight(), 8);

    CharacterTaker taker;
    input.SetKeyboardFocus(&taker, false);
    input.AddTranslatedChar('h');
    input.AddKeyDown('I');
    input.AddTranslatedChar('i');
    t.app.HandleInput();
    input.SetKeyboardFocus(nullptr, false);
    EXPECT_EQ(taker.taken, (std::vector<int>{'h', 'i'}));
}

TEST(AppTick, QuitRequestIsSignalledOnTheNextTickWhichStillRunsAndIsTimed) {
    TickingApp t;
    ShellFlags& flags = theShellFlags();
    flags.terminate = false;
    t.app.RequestQuit();
    EXPECT_FALSE(flags.terminate) << "a request only sets a member";
    const auto before = std::chrono::steady_clock::now();
    t.app.UpdateApp();
    const auto tickMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    EXPECT_TRUE(flags.terminate);
    EXPECT_EQ(t.app.GetTickCount(), 1);
    // The tick replaced one of the ten initial 45 ms durations: the factor is
    // 0.02 times their mean. A loaded machine can make the tick itself take
    // about 45 ms, so the change is only required when it clearly did not.
    constexpr float kFactorWithoutTheReplacedTick = 9 * 45 * 0.1f * 0.02f;
    EXPECT_GE(t.app.GetTickRateFactor(), kFactorWithoutTheReplacedTick - 1e-4f);
    if (tickMs < 40 || tickMs > 50)
        EXPECT_NE(t.app.GetTickRateFactor(), 0.9f);

    flags.terminate = false;
    t.app.UpdateApp();
    EXPECT_FALSE(flags.terminate) << "the request was taken once";
    EXPECT_EQ(t.app.GetTickCount(), 2);
    EXPECT_GE(t.app.GetTickInterval(), 0);
}

}  // namespace
