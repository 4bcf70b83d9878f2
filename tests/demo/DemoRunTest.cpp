// scripts/demo as a newcomer runs it, on the programs built beside the
// tests: headless it runs the demo world, where two eggs hatch and the
// creatures grow and walk about, photographs it, tells how each creature is
// and stops in order; with a display (a virtual X server, when one is
// installed) the window shows the world, and closing the window ends the
// demo in order.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/OmbtoolRun.h"
#include "support/TempDir.h"
#include "tools/demo_content/BackgroundScene.h"
#include "tools/demo_content/BallSprite.h"
#include "support/TestGameName.h"
#ifdef OMB_TEST_HAVE_X11
#include "support/XvfbDisplay.h"
#endif

namespace {

using namespace std::chrono_literals;

// The game's name of this test program alone: other runs of the demo on the
// machine have their own request interfaces. The demo's script takes only
// names that begin "Demo-", so the run's mark follows that.
const std::string kGame = "Demo-" + TestObjectPrefix() + std::to_string(getpid());
constexpr auto kScriptDeadline = 240s;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shell command that runs scripts/demo (with the arguments given after
// its options) with a clean environment of the test's own (the developer's
// SDL settings and display stay out), writing its output to OUT/script.out.
std::string DemoCommand(const TempDir& dir, const std::string& settings, const std::string& around = "",
                        const std::string& arguments = "") {
    std::string environment = "env -i PATH=/usr/bin:/bin HOME='" + dir.path().string() + "' XDG_RUNTIME_DIR='" +
                              dir.path().string() + "' SDL_AUDIODRIVER=dummy " + settings;
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(keep))
            environment += std::string(" ") + keep + "='" + value + "'";
    const std::string demo = std::string("'") + OMB_SOURCE_DIR + "/scripts/demo' --programs '" + OMB_BIN_DIR +
                             "' --out '" + (dir / "out") + "' --game " + kGame + arguments;
    return environment + " " + (around.empty() ? demo : around) + " >'" + (dir / "script.out") + "' 2>&1";
}

pid_t StartShell(const std::string& command) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The shell's exit status once it ends; -1 (the whole group killed) when it
// runs past the deadline.
int WaitForShell(
    pid_t shell, const std::function<void()>& meanwhile = [] {}, std::chrono::seconds within = kScriptDeadline) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (waitpid(shell, &status, WNOHANG) != shell) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-shell, SIGKILL);
            waitpid(shell, nullptr, 0);
            return -1;
        }
        meanwhile();
        std::this_thread::sleep_for(250ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PNG of 8-bit RGB rows, each with filter type 0, as ombtool writes them.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    }
};

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

::testing::AssertionResult ReadPng(const std::string& bytes, RgbImage& image) {
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return ::testing::AssertionFailure() << "no PNG signature";
    std::string packed;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = BigEndian32(bytes, at);
        if (length > bytes.size() - at - 12)
            return ::testing::AssertionFailure() << "a chunk runs past the end";
        const std::string type = bytes.substr(at + 4, 4), data = bytes.substr(at + 8, length);
        const uLong crc =
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4);
        if (crc != BigEndian32(bytes, at + 8 + length))
            return ::testing::AssertionFailure() << type << " has a bad CRC";
        if (type == "IHDR") {
            image.width = static_cast<int>(BigEndian32(data, 0));
            image.height = static_cast<int>(BigEndian32(data, 4));
            if (data[8] != 8 || data[9] != 2)
                return ::testing::AssertionFailure() << "not 8-bit RGB";
        } else if (type == "IDAT") {
            packed += data;
        }
        at += 12 + length;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::vector<std::uint8_t> rows((rowBytes + 1) * image.height);
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
        size != rows.size())
        return ::testing::AssertionFailure() << "the pixel data does not inflate to " << rows.size() << " bytes";
    for (int y = 0; y < image.height; ++y) {
        if (rows[y * (rowBytes + 1)] != 0)
            return ::testing::AssertionFailure() << "row " << y << " is filtered";
        image.rgb.insert(image.rgb.end(), rows.begin() + y * (rowBytes + 1) + 1,
                         rows.begin() + (y + 1) * (rowBytes + 1));
    }
    return ::testing::AssertionSuccess();
}

// A 565 pixel as the PNG shows it.
std::uint32_t Shown(std::uint16_t pixel) {
    const std::uint32_t r = (pixel >> 11) * 255 / 31, g = ((pixel >> 5) & 0x3F) * 255 / 63,
                        b = (pixel & 0x1F) * 255 / 31;
    return (r << 16) | (g << 8) | b;
}

// One headless run of scripts/demo, watched from outside as a tool would
// watch it: how many agents and creatures there are, how much of CA channel
// 1 the balls have given off into their rooms, the metaroom's music track,
// and where each creature stands.
struct HeadlessRun {
    int status = -1;
    std::string output;
    std::string png;
    std::int64_t started = 0;  // the run's start, as file times count
    int mostAgents = 0;
    int mostCreatures = 0;
    float given = 0;
    std::string track;
    std::map<std::string, std::pair<float, float>> creatureX;  // moniker: least and greatest POSX
    std::map<std::string, int> creatureStage;                  // moniker: the latest life stage seen
};

class DemoHeadless : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        run = new HeadlessRun;
        run->started = std::filesystem::file_time_type::clock::now().time_since_epoch().count();
        const pid_t shell = StartShell(DemoCommand(*dir, "SDL_VIDEODRIVER=dummy"));
        if (shell <= 0)
            return;
        const std::string request = *dir / "probe.txt";
        std::ofstream(request)
            << "execute\noutv totl 0 0 0 outs \" \" setv va00 0 enum 2 21 1 doif room targ ge 0 "
               "addv va00 prop room targ 1 endi next outv va00 outs \" \" outs mmsc 448 320 "
               "outs \" \" outv totl 4 0 0 enum 4 0 0 outs \" \" outs gtos 0 outs \" \" outv posx outs \" \" "
               "outv cage next";
        run->status = WaitForShell(shell, [&] {
            const ombtool_run::Result reply = ombtool_run::Run("request --timeout 2 " + kGame + " '" + request + "'");
            if (reply.status != 0)
                return;
            std::istringstream words(reply.out);
            int count = 0, creatures = 0;
            float ca = 0;
            std::string track;
            if (!(words >> count >> ca >> track >> creatures))
                return;
            run->mostAgents = std::max(run->mostAgents, count);
            run->given = std::max(run->given, ca);
            run->track = track;
            run->mostCreatures = std::max(run->mostCreatures, creatures);
            std::string moniker;
            float x = 0;
            int stage = 0;
            while (words >> moniker >> x >> stage) {
                auto [at, added] = run->creatureX.try_emplace(moniker, x, x);
                at->second.first = std::min(at->second.first, x);
                at->second.second = std::max(at->second.second, x);
                run->creatureStage[moniker] = stage;
            }
        });
        run->output = ReadFile(*dir / "script.out");
        run->png = *dir / "out/demo.png";
    }
    static void TearDownTestSuite() {
        delete run;
        delete dir;
    }
    void SetUp() override { ASSERT_EQ(run->status, 0) << run->output; }

    static TempDir* dir;
    static HeadlessRun* run;
};
TempDir* DemoHeadless::dir = nullptr;
HeadlessRun* DemoHeadless::run = nullptr;

TEST_F(DemoHeadless, PhotographsTheWorldWithItsBallsAndStopsInOrder) {
    const std::string& output = run->output;
    EXPECT_GT(run->mostAgents, 3) << output;
    EXPECT_GT(run->given, 0) << output;
    EXPECT_EQ(run->track, "Calm") << output;
    EXPECT_NE(output.find("stopped in order"), std::string::npos) << output;
    const std::string& png = run->png;
    ASSERT_NE(output.find("Photograph: " + png), std::string::npos) << output;
    // Written by this run.
    ASSERT_TRUE(std::filesystem::exists(png));
    EXPECT_GE(std::filesystem::last_write_time(png).time_since_epoch().count(), run->started);

    RgbImage photo;
    ASSERT_TRUE(ReadPng(ReadFile(png), photo));
    ASSERT_EQ(photo.width, demo_content::kViewWidth);
    ASSERT_EQ(photo.height, demo_content::kViewHeight);

    // Most of the photograph is the drawn scene, pixel for pixel.
    int background = 0;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
            background += photo.At(x, y) == Shown(demo_content::scene::SceneColour(x + demo_content::kViewLeft,
                                                                                   y + demo_content::kViewTop));
    EXPECT_GT(background, photo.width * photo.height * 8 / 10);

    // Every ball has a dark rim of its own colour; more rim than two whole
    // balls have means at least three balls.
    const std::uint16_t redRim = demo_content::Rgb(225 / 3, 50 / 3, 45 / 3);
    int rimPerBall = 0;
    for (std::uint16_t pixel : demo_content::DrawBall(225, 50, 45, 0).pixels)
        rimPerBall += pixel == redRim;
    ASSERT_GT(rimPerBall, 0);
    const std::uint32_t rims[] = {Shown(redRim), Shown(demo_content::Rgb(55 / 3, 100 / 3, 230 / 3)),
                                  Shown(demo_content::Rgb(245 / 3, 200 / 3, 35 / 3))};
    int rim = 0;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
            for (std::uint32_t colour : rims)
                rim += photo.At(x, y) == colour;
    EXPECT_GT(rim, 2 * rimPerBall) << "rim pixels of one ball: " << rimPerBall;
}

TEST_F(DemoHeadless, TwoEggsHatchIntoCreaturesThatGrow) {
    EXPECT_GE(run->mostCreatures, 2) << run->output;
    ASSERT_GE(run->creatureStage.size(), 2u) << run->output;
    for (const auto& [moniker, stage] : run->creatureStage)
        EXPECT_GE(stage, 1) << moniker;
}

// Each creature's hatching is told as it happens, and so is its growing up
// to a child when the run saw it; the summary counts the hatchings.
TEST_F(DemoHeadless, TellsTheLifeEventsAndSumsTheLivesUp) {
    const std::string& output = run->output;
    ASSERT_GE(run->creatureStage.size(), 2u) << output;
    for (const auto& [moniker, stage] : run->creatureStage) {
        const std::size_t hatched = output.find(" " + moniker + " hatched\n");
        EXPECT_NE(hatched, std::string::npos) << moniker << "\n" << output;
        if (stage >= 1)
            EXPECT_GT(output.find(" " + moniker + " grew up to child\n"), hatched) << moniker << "\n" << output;
    }
    const std::size_t summary = output.find("Lives seen in ");
    ASSERT_NE(summary, std::string::npos) << output;
    EXPECT_NE(output.find(" ticks: " + std::to_string(run->creatureStage.size()) + " hatched, ", summary),
              std::string::npos)
        << output;
}

// "creature MONIKER stage N drives D0 ... D19", then what it said, if
// anything.
struct CreatureLine {
    std::string moniker;
    int stage = -1;
    std::vector<float> drives;
};

std::vector<CreatureLine> CreatureLines(const std::string& output) {
    std::vector<CreatureLine> lines;
    std::istringstream text(output);
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string creature, stage, drives;
        CreatureLine found;
        if (!(words >> creature >> found.moniker >> stage >> found.stage >> drives) || creature != "creature" ||
            stage != "stage" || drives != "drives")
            continue;
        float level = 0;
        for (int d = 0; d < 20 && words >> level; ++d)
            found.drives.push_back(level);
        lines.push_back(found);
    }
    return lines;
}

TEST_F(DemoHeadless, EachCreatureIsReportedWithItsStageAndDrives) {
    const std::vector<CreatureLine> lines = CreatureLines(run->output);
    ASSERT_GE(lines.size(), 2u) << run->output;
    for (const CreatureLine& line : lines) {
        // The same creatures the run showed.
        EXPECT_EQ(run->creatureStage.count(line.moniker), 1u) << line.moniker;
        EXPECT_GE(line.stage, 1) << line.moniker;
        ASSERT_EQ(line.drives.size(), 20u) << line.moniker << "\n" << run->output;
        // Needs have grown since birth, when every drive was 0.
        EXPECT_TRUE(std::any_of(line.drives.begin(), line.drives.end(), [](float d) { return d > 0; })) << line.moniker;
    }
}

// The brains choose where to go: each creature walks (its POSX, sampled
// through the run, is not always the same).
TEST_F(DemoHeadless, EveryCreatureMovesOverTheRun) {
    ASSERT_GE(run->creatureX.size(), 2u) << run->output;
    for (const auto& [moniker, x] : run->creatureX)
        EXPECT_GT(x.second - x.first, 0.0f) << moniker;
}

// Beside its options the script takes one number of ticks, and nothing
// else; it says how it is used, and builds and runs nothing.
TEST(DemoScript, TakesOneNumberOfTicksBesideItsOptions) {
    for (const std::string arguments : {" 12x", " 0", " 2400 2400", " -5", " 12345678"}) {
        const TempDir dir;
        const int status = std::system(DemoCommand(dir, "", "", arguments).c_str());
        const std::string output = ReadFile(dir / "script.out");
        ASSERT_TRUE(WIFEXITED(status)) << arguments;
        EXPECT_EQ(WEXITSTATUS(status), 2) << arguments << "\n" << output;
        EXPECT_NE(output.find("usage: scripts/demo [--programs DIR] [--out DIR] [--game Demo-NAME] [TICKS]"),
                  std::string::npos)
            << arguments << "\n"
            << output;
        EXPECT_FALSE(std::filesystem::exists(dir / "out/demo")) << arguments;
    }
}

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The XWD screenshot's pixels that are not black: its header is big-endian
// 32-bit words (header size, ..., width and height at words 4 and 5, bits
// per pixel at word 11, bytes per line at word 12, colour count at word 19),
// then the colour map of 12-byte entries, then the rows.
int LitPixels(const std::string& xwd) {
    if (xwd.size() < 100)
        return -1;
    const std::uint32_t headerSize = BigEndian32(xwd, 0), width = BigEndian32(xwd, 16), height = BigEndian32(xwd, 20);
    const std::uint32_t pixelBytes = BigEndian32(xwd, 44) / 8, bytesPerLine = BigEndian32(xwd, 48);
    const std::uint32_t colours = BigEndian32(xwd, 76);
    const std::size_t start = headerSize + std::size_t{colours} * 12;
    if (pixelBytes < 3 || std::size_t{width} * pixelBytes > bytesPerLine ||
        start + std::size_t{bytesPerLine} * height > xwd.size())
        return -1;
    int lit = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = start + std::size_t{y} * bytesPerLine + std::size_t{x} * pixelBytes;
            lit += (xwd[at] | xwd[at + 1] | xwd[at + 2]) != 0;
        }
    return lit;
}

TEST(DemoScript, WithADisplayTheWindowShowsTheWorld) {
    if (!Installed("xvfb-run") || !Installed("xwd"))
        GTEST_SKIP() << "xvfb-run or xwd is not installed";
    const TempDir dir;
    const std::string tool = std::string(OMB_BIN_DIR) + "/ombtool";
    const std::string demo = std::string(OMB_SOURCE_DIR) + "/scripts/demo";
    // Inside the X server: the demo (which becomes the engine), a screenshot
    // once the demo world answers and has drawn for a while, then an orderly
    // stop.
    const std::string inside =
        "'" + demo + "' --programs '" + OMB_BIN_DIR + "' --out '" + (dir / "out") + "' --game " + kGame +
        " & pid=$!; " + "for i in $(seq 240); do r=$(printf 'execute\\nouts wnam' | '" + tool +
        "' request --timeout 2 " + kGame + " 2>/dev/null); [ \"$r\" = Demo ] && break; sleep 0.5; done; sleep 3; " +
        "xwd -root -silent > '" + (dir / "screen.xwd") + "'; kill -TERM $pid; wait $pid; echo \"engine: $?\"";
    const std::string around = "xvfb-run -a -s '-screen 0 1024x768x24 -br' bash -c \"" + [&] {
        std::string escaped;
        for (char c : inside) {
            if (c == '"' || c == '$' || c == '\\' || c == '`')
                escaped += '\\';
            escaped += c;
        }
        return escaped;
    }() + "\"";
    const pid_t shell = StartShell(DemoCommand(dir, "", around));
    ASSERT_GT(shell, 0);
    const int status = WaitForShell(shell);
    const std::string output = ReadFile(dir / "script.out");
    ASSERT_EQ(status, 0) << output;
    // The stop asked of the script reached the engine, which ended in order.
    EXPECT_NE(output.find("engine: 0"), std::string::npos) << output;
    EXPECT_NE(output.find(kGame + " stopped in order."), std::string::npos) << output;
    const int lit = LitPixels(ReadFile(dir / "screen.xwd"));
    // The 800 x 600 window's picture, most of it lit.
    EXPECT_GT(lit, 800 * 600 / 2) << output;
}

#ifdef OMB_TEST_HAVE_X11

// Closing the demo's window, as a window manager's close box asks it to
// close, ends the demo in order: the engine passes the close on as an Escape
// press, which the demo world's scripts answer by quitting.
TEST(DemoScript, ClosingTheWindowEndsTheDemo) {
    XvfbDisplay x;
    if (!x.Started())
        GTEST_SKIP() << "No X server for windowed tests: " << x.Failure();
    const TempDir dir;
    const pid_t shell = StartShell(DemoCommand(dir, "DISPLAY=" + x.Name()));
    ASSERT_GT(shell, 0);

    // The demo world runs (the Startup world opens it at once) in a window
    // that is shown.
    const std::string request = dir / "world.txt";
    std::ofstream(request) << "execute\nouts wnam";
    const auto deadline = std::chrono::steady_clock::now() + kScriptDeadline;
    XID window = 0;
    for (;;) {
        window = x.FindWindow(kGame + " - ", true);
        if (window && x.IsShown(window) &&
            ombtool_run::Run("request --timeout 2 " + kGame + " '" + request + "'").out == "Demo")
            break;
        if (waitpid(shell, nullptr, WNOHANG) == shell || std::chrono::steady_clock::now() > deadline) {
            kill(-shell, SIGKILL);
            waitpid(shell, nullptr, 0);
            FAIL() << "the demo world did not run in a window\n" << ReadFile(dir / "script.out");
        }
        std::this_thread::sleep_for(250ms);
    }

    x.AskToClose(window);
    const int status = WaitForShell(
        shell, [] {}, 60s);
    const std::string output = ReadFile(dir / "script.out");
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find(kGame + " stopped in order."), std::string::npos) << output;
}

#endif

}  // namespace
