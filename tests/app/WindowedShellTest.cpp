// The game's window and dialogs on a real X server with a 1,024 x 768
// screen: over the client area the system cursor is hidden (the pointer is
// an agent the game draws) and outside it is shown; the script-error dialog,
// the widest of the game's dialogs, fits the screen.
#include <gtest/gtest.h>

#ifdef OMB_TEST_HAVE_X11

#include <SDL.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "app/MainWindow.h"
#include "app/RuntimeErrorDialog.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "support/InProcessGame.h"
#include "support/XvfbDisplay.h"

namespace {

class WindowedShell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.Started())
            GTEST_SKIP() << "No X server for windowed tests: " << x.Failure();
        demo.emplace("OmbWindowed");
        demo->environment = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x.Name()};
        ASSERT_TRUE(engine_game::StartInProcess(*demo)) << demo->EngineOutput();
        ASSERT_TRUE(XvfbDisplay::Eventually([this] { return (window = x.FindWindow(MakeWindowTitle())) != 0; },
                                            [this] { Tick(); }));
        const auto place = x.PlaceOf(window);
        ASSERT_TRUE(place);
        client = *place;
    }
    void TearDown() override { demo.reset(); }

    void Tick() { demo->inProcess->Tick(); }

    XvfbDisplay x;
    std::optional<engine_game::DemoGame> demo;
    Window window = 0;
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
    const int outside = client.left > 8 ? client.left / 2 : (client.left + client.width + XvfbDisplay::kScreenWidth) / 2;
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
        Window box = 0;
        XvfbDisplay::Eventually([&] { return ended || (box = x.FindWindow(caption)) != 0; });
        if (!box)
            return;
        // Laid out and placed before it is looked at: mapped.
        XvfbDisplay::Eventually([&] {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(x.Connection(), box, &attributes) && attributes.map_state == IsViewable;
        });
        shown = x.PlaceOf(box);
        x.AskToClose(box);
    });
    RuntimeErrorDialog dialog;
    std::string report = "Script error: a text long enough to need more than one line on the smallest screen";
    for (int i = 0; i < 4; ++i)
        report += report;
    dialog.SetText(report + "\nAgent: 2 3 1000\nScript: 2 3 1000 9\n");
    const int answer = dialog.Show(theMainWindow());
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
