// The game's window and dialogs on a real X server with a 1,024 x 768
// screen: over the client area the system cursor is hidden (the pointer is
// an agent the game draws) and outside it is shown; the script-error dialog,
// the widest of the game's dialogs, fits the screen.
#include <gtest/gtest.h>

#ifdef OMB_TEST_HAVE_X11

#include <SDL.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/RuntimeErrorDialog.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "support/InProcessGame.h"
#include "tools/demo_content/DemoMusic.h"
#include "tools/demo_content/FontSprite.h"
#include "support/XvfbDisplay.h"
#include "support/TestGameName.h"

// With a display, SDL's video starts the system's message bus library, which
// keeps a buffer it never frees: that is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// One game per test process: the tests may run side by side.
const std::string kGame = TestGameName("OmbWindowed" + std::to_string(getpid()));

class WindowedShell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.Started())
            GTEST_SKIP() << "No X server for windowed tests: " << x.Failure();
        demo.emplace(kGame);
        demo->environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.Name()};
        // The font and the music, without which start-up shows error dialogs.
        std::ofstream(demo->Folder("Images") / "Chars.s16", std::ios::binary) << demo_content::MakeFontSprite();
        std::ofstream(demo->Folder("Sounds") / "music.mng", std::ios::binary) << demo_content::MakeMusicFile();
        // A dialog during start-up would wait for a person: it is closed,
        // and fails the test.
        std::atomic<bool> started{false};
        std::string unexpected;
        std::thread closer([&] {
            XID box = 0;
            XvfbDisplay::Eventually([&] { return started || (box = x.FindShownWindowOtherThan(kGame, unexpected)); });
            if (box)
                x.AskToClose(box);
        });
        const bool ok = engine_game::StartInProcess(*demo);
        started = true;
        closer.join();
        ASSERT_TRUE(ok) << demo->EngineOutput();
        ASSERT_EQ(unexpected, "") << "a dialog came at start-up";
        ASSERT_TRUE(XvfbDisplay::Eventually([this] { return (window = x.FindWindow(kGame + " - ", true)) != 0; },
                                            [this] { Tick(); }));
        const auto place = x.PlaceOf(window);
        ASSERT_TRUE(place);
        client = *place;
    }
    void TearDown() override { demo.reset(); }

    void Tick() { demo->inProcess->Tick(); }

    XvfbDisplay x;
    std::optional<engine_game::DemoGame> demo;
    XID window = 0;
    XvfbDisplay::Place client;
};

TEST_F(WindowedShell, TheSystemCursorIsHiddenOverTheClientAreaOnly) {
    // Into the client area, and about inside it.
    for (const int dx : {client.width / 2, client.width / 4}) {
        x.MovePointer(client.left + dx, client.top + client.height / 2);
        EXPECT_TRUE(XvfbDisplay::Eventually([this] { return x.OpaqueCursorPixels() == 0; }, [this] { Tick(); }))
            << "the system cursor still stands over the game's pointer";
    }
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    // Out of the window, to the screen's left or right.
    const int outside =
        client.left > 8 ? client.left / 2 : (client.left + client.width + XvfbDisplay::kScreenWidth) / 2;
    ASSERT_TRUE(outside < client.left || outside >= client.left + client.width) << "the window fills the screen";
    x.MovePointer(outside, client.top + client.height / 2);
    EXPECT_TRUE(XvfbDisplay::Eventually([] { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }, [this] { Tick(); }))
        << "the cursor stays hidden outside the client area";
    EXPECT_GT(x.OpaqueCursorPixels(), 0);

    // And back in.
    x.MovePointer(client.left + client.width / 3, client.top + client.height / 3);
    EXPECT_TRUE(XvfbDisplay::Eventually([this] { return x.OpaqueCursorPixels() == 0; }, [this] { Tick(); }));
}

TEST_F(WindowedShell, TheScriptErrorDialogFitsTheScreen) {
    const std::string caption = theCatalogue().Get("system_title", systemTitleCaption);
    // The dialog blocks this thread; another looks at it and closes it, as
    // the close box would (the script then goes on).
    std::atomic<bool> ended{false};
    std::optional<XvfbDisplay::Place> shown;
    std::thread looker([&] {
        XID box = 0;
        if (!XvfbDisplay::Eventually([&] { return ended || (box = x.FindWindow(caption)) != 0; })) {
            // Whatever came instead is closed, so that the test ends.
            std::string other;
            while (!ended)
                if (XID window = x.FindShownWindowOtherThan(kGame, other))
                    x.AskToClose(window);
            return;
        }
        if (!box)
            return;
        // Laid out and placed before it is looked at: shown.
        XvfbDisplay::Eventually([&] { return x.IsShown(box); });
        shown = x.PlaceOf(box);
        x.AskToClose(box);
    });
    RuntimeErrorDialog dialog;
    std::string report = "Script error: a text long enough to need more than one line on the smallest screen";
    for (int i = 0; i < 4; ++i)
        report += report;
    dialog.SetText(report + "\nAgent: 2 3 1000\nScript: 2 3 1000 9\n");
    const int answer = dialog.Show();  // owned by the main window
    ended = true;
    looker.join();

    EXPECT_EQ(answer, 1) << "closed, the dialog lets the script go on";
    ASSERT_TRUE(shown) << "no dialog was shown";
    EXPECT_LE(shown->width, XvfbDisplay::kScreenWidth);
    EXPECT_LE(shown->height, XvfbDisplay::kScreenHeight);
    EXPECT_GE(shown->left, 0);
    EXPECT_LE(shown->left + shown->width, XvfbDisplay::kScreenWidth);
}

}  // namespace

#endif
