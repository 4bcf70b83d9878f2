// A box whose report is too long for the screen, on a real X server: it
// stays on the screen, in front of its owner, and its text scrolls to the
// end and back with the keys.
#include <gtest/gtest.h>

#ifdef OMB_TEST_HAVE_X11

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "support/SettingsForAWhile.h"
#include "support/XvfbDisplay.h"

namespace {

// The window's pixels as the server holds them.
std::vector<char> Pixels(Display* display, XID window, const XvfbDisplay::Place& place) {
    // ZPixmap data holds bytes_per_line * height bytes, row padding included, so two reads of one
    // place can be compared byte for byte.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(place.width),
                              static_cast<unsigned>(place.height), AllPlanes, ZPixmap);
    // An empty result stands for a failed read, which the caller tests before it takes a picture
    // as its reference.
    if (!image)
        return {};
    // The bytes are copied first, because XDestroyImage frees the image together with its data.
    std::vector<char> pixels(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return pixels;
}

// Sends the event to the window itself, so the box need not hold the keyboard focus. The flush
// matters: Xlib buffers requests, and the caller then only waits for pixels to change.
void PressKey(Display* display, XID window, KeySym key) {
    XEvent event{};
    event.xkey.type = KeyPress;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, key);
    XSendEvent(display, window, True, KeyPressMask, &event);
    XFlush(display);
}

// ShowMessageBox returns only once the box is answered, so a second thread plays the user: it
// finds the box, presses the keys, compares pixels and closes it.
TEST(WindowedDialog, ALongReportScrollsToItsEndAndBack) {
    XvfbDisplay x;
    if (!x.Started())
        GTEST_SKIP() << "No X server for windowed tests: " << x.Failure();
    // An earlier test may have left the window system running on another display or driver. It is
    // stopped here so that the start below takes the two settings.
    platform::StopWindowSystem();
    {
        SettingsForAWhile settings;
        settings.Set("DISPLAY", x.Name());
        settings.Set("SDL_VIDEODRIVER", "x11");
        ASSERT_TRUE(platform::StartWindowSystem()) << SDL_GetError();
        HWND owner = platform::SystemWindow::Create("Game", 800, 600, nullptr);
        ASSERT_NE(owner, nullptr);
        owner->Show();
        const XID ownerWindow = XWindowOf(owner->SystemHandle());

        platform::MessageBoxRequest request;
        request.caption = "A long report";
        for (int i = 0; i < 150; ++i)
            request.text += "Line " + std::to_string(i) + " of the report\n";
        // Only Continue has its last flag set, and it is the answer expected below when the box is
        // closed without a button.
        request.buttons = {{platform::DialogAnswer::Ok, "&Stop script", true, false},
                           {platform::DialogAnswer::Abort, "&Kill agent", false, false},
                           {platform::DialogAnswer::No, "&Pause agent", false, false},
                           {platform::DialogAnswer::Continue, "&Ignore", false, true},
                           {platform::DialogAnswer::Quit, "Pause &game", false, false}};
        request.checkBox = platform::MessageBoxCheckBox{"&Show me the agent", false, true};
        request.owner = owner;

        // Shared by both threads while the box is up, hence atomic. The plain variables after it
        // are written by the looker and read here only after the join.
        std::atomic<bool> ended{false};
        std::optional<XvfbDisplay::Place> place;
        XID boxOwner = 0;
        bool scrolledAway = false, scrolledBack = false;
        std::thread looker([&] {
            XID box = 0;
            // If ShowMessageBox returns without a box, ended stops the wait while box is still 0;
            // the looker then leaves with place empty.
            if (!XvfbDisplay::Eventually([&] { return ended || (box = x.FindWindow(request.caption)) != 0; }) || !box)
                return;
            XvfbDisplay::Eventually([&] { return x.IsShown(box); });
            place = x.PlaceOf(box);
            boxOwner = x.OwnerOf(box);
            std::vector<char> top;
            // Drawn once shown: the first look may come before.
            XvfbDisplay::Eventually([&] {
                // Two equal reads 50 ms apart mean that drawing has settled. The picture kept in
                // top is the reference for both scroll checks.
                top = Pixels(x.Connection(), box, *place);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return !top.empty() && Pixels(x.Connection(), box, *place) == top;
            });
            PressKey(x.Connection(), box, XK_End);
            scrolledAway = XvfbDisplay::Eventually([&] { return Pixels(x.Connection(), box, *place) != top; });
            PressKey(x.Connection(), box, XK_Home);
            scrolledBack = XvfbDisplay::Eventually([&] { return Pixels(x.Connection(), box, *place) == top; });
            // Reached whether or not the scrolling worked, since ShowMessageBox would otherwise
            // keep waiting.
            x.AskToClose(box);
        });
        const platform::DialogAnswer answer = platform::ShowMessageBox(request);
        // Set before the join, or a looker still searching for a box would wait out its time.
        ended = true;
        looker.join();
        platform::SystemWindow::Destroy(owner);

        // Checked before place is dereferenced, and only after the join: an ASSERT returns from
        // the test, and destroying a thread still joinable would terminate the process.
        ASSERT_TRUE(place) << "no box was shown";
        EXPECT_EQ(answer, platform::DialogAnswer::Continue) << "closed, the box loses nothing";
        EXPECT_EQ(boxOwner, ownerWindow);
        EXPECT_GE(place->left, 0);
        EXPECT_GE(place->top, 0);
        EXPECT_LE(place->left + place->width, XvfbDisplay::kScreenWidth);
        EXPECT_LE(place->top + place->height, XvfbDisplay::kScreenHeight);
        EXPECT_TRUE(scrolledAway) << "End did not scroll the report";
        EXPECT_TRUE(scrolledBack) << "Home did not scroll it back to its start";
    }
    platform::StopWindowSystem();
}

}  // namespace

#endif
