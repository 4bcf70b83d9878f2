#pragma once
// An X server of the test's own (Xvfb, a 1,024 x 768 screen) for tests of
// real windows, and what they read of its windows through Xlib: names,
// places, owners and the cursor shown. The server goes (and is waited for)
// with this object, and also when the test's process dies first.
//
//   XvfbDisplay x;
//   if (!x.Started()) GTEST_SKIP() << x.Failure();
//   setenv("DISPLAY", x.Name().c_str(), 1);
//
// Xlib names a type Window at global scope, as the engine names its window
// procedures' namespace: a test includes one or the other.
//
// Under the leak checker, the libraries that the window system loads (the
// display's, the input's and the graphics driver's) are kept loaded while
// such a display stands. The window system unloads them when it stops, and
// what they held would then be left with no module to name it by: reported
// as leaks that are none, which no suppression can match. Kept loaded, what
// they hold stays reachable, and everything else made with a window, ours
// and SDL's own, is still checked.
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define OMB_XVFB_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMB_XVFB_LEAK_CHECKED 1
#endif
#endif

class XvfbDisplay {
public:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    XvfbDisplay() {
#ifdef OMB_XVFB_LEAK_CHECKED
        platform::SetLibrariesLoadedHook(KeepLoadedLibraries);
#endif
        const std::string program = FindProgram("Xvfb");
        if (program.empty()) {
            m_failure = "Xvfb is not installed (scripts/install-deps installs it)";
            return;
        }
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            m_failure = "no pipe for Xvfb's display number";
            return;
        }
        const std::string fd = std::to_string(ends[1]);
        const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        std::vector<std::string> words{program, "-displayfd", fd,    "-screen", "0",
                                       screen,  "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // The server ends with the test, however the test ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            fcntl(ends[1], F_SETFD, 0);  // the server writes its number here
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ends[1]);
        if (m_pid < 0) {
            close(ends[0]);
            m_failure = "Xvfb could not be started";
            return;
        }
        // The server writes its display number once it takes clients.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (number.empty() || number.back() != '\n') {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait{ends[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c = 0;
            if (read(ends[0], &c, 1) != 1)
                break;
            number += c;
        }
        close(ends[0]);
        if (number.empty() || number.back() != '\n') {
            m_failure = "Xvfb did not start";
            Stop();
            return;
        }
        number.pop_back();
        m_name = ":" + number;
        m_display = XOpenDisplay(m_name.c_str());
        if (!m_display) {
            m_failure = "Xvfb started but takes no client";
            Stop();
            return;
        }
        LookingConnection() = m_display;
        PreviousErrorHandler() = XSetErrorHandler(IgnoreLookingErrors);
    }
    ~XvfbDisplay() {
        if (m_display) {
            XCloseDisplay(m_display);
            LookingConnection() = nullptr;
        }
        Stop();
        platform::SetLibrariesLoadedHook(nullptr);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool Started() const { return m_display != nullptr; }
    const std::string& Failure() const { return m_failure; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return m_name; }
    // The test's own connection.
    Display* Connection() const { return m_display; }

    // A window's name as its owner set it (Latin-1 or UTF-8 bytes); empty
    // when it has none.
    std::string NameOf(XID window) const {
        XTextProperty property{};
        if (!XGetWMName(m_display, window, &property) || !property.value)
            return std::string();
        std::string name(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
        return name;
    }

    // The first top-level window whose name is name, or begins with it when
    // prefix is set; 0 when there is none.
    XID FindWindow(const std::string& name, bool prefix = false) const {
        return FirstTopLevel(
            [&](XID, const std::string& title) { return prefix ? title.rfind(name, 0) == 0 : title == name; });
    }

    // The first top-level window shown whose name does not begin with
    // prefix, with its name; 0 when there is none.
    XID FindShownWindowOtherThan(const std::string& prefix, std::string& name) const {
        return FirstTopLevel([&](XID window, const std::string& title) {
            if (title.empty() || title.rfind(prefix, 0) == 0 || !IsShown(window))
                return false;
            name = title;
            return true;
        });
    }

    // Whether a window is shown (mapped, with its parents).
    bool IsShown(XID window) const {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // A window's place on the screen and size.
    struct Place {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
    };
    std::optional<Place> PlaceOf(XID window) const {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, window, &attributes))
            return std::nullopt;
        Place place{0, 0, attributes.width, attributes.height};
        XID child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &place.left, &place.top, &child);
        return place;
    }

    // The window a window names as its owner (WM_TRANSIENT_FOR), or 0.
    XID OwnerOf(XID window) const {
        XID owner = 0;
        if (!XGetTransientForHint(m_display, window, &owner))
            return 0;
        return owner;
    }

    // Asks a window to close, as a window manager's close box does.
    void AskToClose(XID window) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // Puts the pointer at a point of the screen.
    void MovePointer(int x, int y) const {
        XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        XFlush(m_display);
    }

    // How many pixels of the cursor now shown are not transparent; -1 when
    // the server cannot tell.
    int OpaqueCursorPixels() const {
        int eventBase = 0, errorBase = 0;
        if (!XFixesQueryExtension(m_display, &eventBase, &errorBase))
            return -1;
        XFixesCursorImage* image = XFixesGetCursorImage(m_display);
        if (!image)
            return -1;
        int opaque = 0;
        for (int i = 0; i < image->width * image->height; ++i)
            if ((image->pixels[i] >> 24) & 0xFF)
                ++opaque;
        XFree(image);
        return opaque;
    }

    // Waits, with a deadline, until the condition holds; step runs between
    // looks (for example to let the engine take its messages).
    static bool Eventually(const std::function<bool()>& condition, const std::function<void()>& step = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (step)
                step();
            else
                std::this_thread::sleep_for(kLookInterval);
        }
        return true;
    }

private:
    // Every library now loaded stays loaded for the rest of the process.
    static void KeepLoadedLibraries() {
        std::vector<std::string> names;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* found) {
                if (info->dlpi_name && info->dlpi_name[0])
                    static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
                return 0;
            },
            &names);
        // Outside the walk, which holds the loader's lock. The handles stay
        // open.
        for (const std::string& name : names)
            dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }

    // The first top-level window, in stacking order from the bottom, that
    // matches(window, its name); 0 when there is none.
    XID FirstTopLevel(const std::function<bool(XID, const std::string&)>& matches) const {
        XID root = 0, parent = 0;
        XID* children = nullptr;
        unsigned count = 0;
        XID found = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            if (matches(children[i], NameOf(children[i])))
                found = children[i];
        }
        if (children)
            XFree(children);
        return found;
    }
    // Between two looks at the server, so that the looking leaves the
    // processor to the server and the windows' owners.
    static constexpr std::chrono::milliseconds kLookInterval{5};

    // The windows looked at come and go as their owners please: a window
    // gone between listing it and asking about it is no error of the
    // test's. Others' connections keep their own handling.
    static Display*& LookingConnection() {
        static Display* connection = nullptr;
        return connection;
    }
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    static ErrorHandler& PreviousErrorHandler() {
        static ErrorHandler handler = nullptr;
        return handler;
    }
    static int IgnoreLookingErrors(Display* display, XErrorEvent* error) {
        if (display == LookingConnection() || !PreviousErrorHandler())
            return 0;
        return PreviousErrorHandler()(display, error);
    }

    static std::string FindProgram(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        std::size_t start = 0;
        while (start <= folders.size()) {
            std::size_t end = folders.find(':', start);
            if (end == std::string::npos)
                end = folders.size();
            const std::string candidate = folders.substr(start, end - start) + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return std::string();
    }

    void Stop() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    pid_t m_pid = -1;
    std::string m_name;
    std::string m_failure;
    Display* m_display = nullptr;
};

// The X window behind an SDL window; 0 when it is not one of X.
inline XID XWindowOf(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}
