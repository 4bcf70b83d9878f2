// Photographs and camera commands end to end: the engine program runs
// headless on a copy of the demo game with a generated background and
// sprite files, scripts come through ombtool request, and each photograph
// is read with ombtool sprite dump and compared with a naive painter's
// pixels: the tile pixel, then the top-most opaque sprite pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/Catalogue.h"
#include "support/EngineGame.h"
#include "support/SpriteWriter.h"
#include "tests/display/CameraTestSupport.h"

namespace fs = std::filesystem;
using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

namespace {

// The photograph: 160 x 120 centred on (500, 400).
constexpr int kLeft = 420, kTop = 340, kPhotoWidth = 160, kPhotoHeight = 120;
const char* const kSnapArea = " 500 400 160 120 50";

// A sprite whose pixels may be opaque 0: a 0 inside a colour run is drawn.
struct Sprite {
    int width = 0, height = 0;
    std::vector<std::uint16_t> pixels;
    std::vector<bool> opaque;
};

// Stripes and holes, and a few opaque zeros, different for each seed.
Sprite MakeSprite(int width, int height, int seed) {
    Sprite sprite{width, height, {}, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool hole = (x + y * seed) % 7 == 0;
            const bool zero = !hole && (x * seed + y) % 11 == 0;
            sprite.opaque.push_back(!hole);
            sprite.pixels.push_back(hole || zero ? 0 : static_cast<std::uint16_t>(0x0841 * seed + x * 37 + y * 5 + 1));
        }
    return sprite;
}

// Two halves: pure red on the left, pure blue on the right.
Sprite RedAndBlue(int width, int height) {
    Sprite sprite{width, height, {}, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            sprite.opaque.push_back(true);
            sprite.pixels.push_back(x < width / 2 ? 0xF800 : 0x001F);
        }
    return sprite;
}

// A run-length file of the sprites, runs cut by the opaque mask (so that
// zeros inside coloured runs stay coloured).
std::string RunLengthFile(const std::vector<Sprite>& sprites) {
    using sprite_writer::Put16;
    using sprite_writer::Put32;
    using sprite_writer::Set32;
    std::string out;
    Put32(out, 1 | 2);
    Put16(out, static_cast<std::uint16_t>(sprites.size()));
    std::vector<std::size_t> headerAt;
    for (const Sprite& sprite : sprites) {
        headerAt.push_back(out.size());
        Put32(out, 0);
        Put16(out, static_cast<std::uint16_t>(sprite.width));
        Put16(out, static_cast<std::uint16_t>(sprite.height));
        for (int line = 1; line < sprite.height; ++line)
            Put32(out, 0);
    }
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const Sprite& sprite = sprites[i];
        Set32(out, headerAt[i], static_cast<std::uint32_t>(out.size()));
        for (int y = 0; y < sprite.height; ++y) {
            if (y > 0)
                Set32(out, headerAt[i] + 8 + 4 * (y - 1), static_cast<std::uint32_t>(out.size()));
            const std::size_t row = static_cast<std::size_t>(y) * sprite.width;
            for (int x = 0; x < sprite.width;) {
                const bool coloured = sprite.opaque[row + x];
                int run = 0;
                while (x + run < sprite.width && sprite.opaque[row + x + run] == coloured)
                    ++run;
                Put16(out, static_cast<std::uint16_t>(run << 1 | (coloured ? 1 : 0)));
                if (coloured)
                    for (int k = 0; k < run; ++k)
                        Put16(out, sprite.pixels[row + x + k]);
                x += run;
            }
            Put16(out, 0);
        }
        Put16(out, 0);
    }
    return out;
}

std::string PlainFile(const std::vector<Sprite>& sprites) {
    std::vector<sprite_writer::Image> images;
    for (const Sprite& sprite : sprites)
        images.push_back({sprite.width, sprite.height, sprite.pixels});
    return sprite_writer::MakeS16(1, images);
}

// An agent as the painter sees it.
struct Placed {
    const Sprite* sprite;
    int x, y, plane;
    bool shown = true;
};

// The naive painter: for each pixel of the photograph, the background's,
// then every shown agent's opaque pixel, planes from low to high.
std::vector<std::uint16_t> Paint(std::vector<Placed> agents) {
    std::stable_sort(agents.begin(), agents.end(), [](const Placed& a, const Placed& b) { return a.plane < b.plane; });
    std::vector<std::uint16_t> out;
    for (int y = kTop; y < kTop + kPhotoHeight; ++y)
        for (int x = kLeft; x < kLeft + kPhotoWidth; ++x) {
            std::uint16_t pixel = cameratest::WorldPixel(x, y);
            for (const Placed& agent : agents) {
                const int sx = x - agent.x, sy = y - agent.y;
                if (!agent.shown || sx < 0 || sy < 0 || sx >= agent.sprite->width || sy >= agent.sprite->height)
                    continue;
                const std::size_t at = static_cast<std::size_t>(sy) * agent.sprite->width + sx;
                if (agent.sprite->opaque[at])
                    pixel = agent.sprite->pixels[at];
            }
            out.push_back(pixel);
        }
    return out;
}

// The 555 form of a 565 pixel; a visible pixel never becomes 0.
std::uint16_t PhotoTo555(std::uint16_t p) {
    const std::uint16_t q = static_cast<std::uint16_t>(((p >> 11) & 0x1F) << 10 | ((p >> 6) & 0x1F) << 5 | (p & 0x1F));
    return q == 0 && p != 0 ? 0x0421 : q;
}

std::string SkivText(int index) {
    static Catalogue catalogue = [] {
        Catalogue c;
        c.ReadFile(std::string(OMB_SOURCE_DIR) + "/content/demo/Catalogue/Script-en.catalogue");
        return c;
    }();
    return catalogue.Get("skiv", index);
}

// What ombtool sprite dump says of a photograph: its header line, the
// sprite's size line and its pixels.
struct Dump {
    int exitCode = -1;
    std::string header, size;
    std::vector<std::uint16_t> pixels;
};

Dump DumpSprite(const fs::path& file) {
    Dump dump;
    const std::string command = "'" + std::string(OMB_BIN_DIR) + "/ombtool' sprite dump '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return dump;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = pclose(pipe);
    dump.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    std::getline(in, dump.header);
    std::getline(in, dump.size);
    std::string word;
    while (in >> word)
        dump.pixels.push_back(static_cast<std::uint16_t>(std::stoul(word, nullptr, 16)));
    return dump;
}

// The differing pixels, as "x,y have ... want ..." for the first few.
std::string PixelDifferences(const std::vector<std::uint16_t>& have, const std::vector<std::uint16_t>& want) {
    if (have.size() != want.size())
        return "sizes " + std::to_string(have.size()) + " and " + std::to_string(want.size());
    std::string out;
    int count = 0;
    for (std::size_t i = 0; i < have.size(); ++i)
        if (have[i] != want[i] && count++ < 5) {
            char line[96];
            std::snprintf(line, sizeof line, "(%zu, %zu) has %04x, wants %04x; ", kLeft + i % kPhotoWidth,
                          kTop + i / kPhotoWidth, have[i], want[i]);
            out += line;
        }
    return count ? std::to_string(count) + " differ: " + out : "";
}

class PhotographRequests : public ::testing::Test {
protected:
    void SetUp() override {
        low = MakeSprite(40, 40, 3);
        lowPosed = MakeSprite(40, 40, 5);
        high = MakeSprite(30, 30, 4);
        tinted = RedAndBlue(20, 20);
        tintedAfter = tinted;
        for (std::uint16_t& p : tintedAfter.pixels)
            if (p == 0x001F)
                p = 0x781E;
    }
    // A game with the background and sprites, its engine started.
    pid_t StartGame(DemoGame& game) {
        std::vector<sprite_writer::Image> tiles;
        for (int column = 0; column < 8; ++column)
            for (int row = 0; row < 6; ++row) {
                sprite_writer::Image tile = sprite_writer::Filled(cameratest::kTile, cameratest::kTile, 0);
                for (int y = 0; y < cameratest::kTile; ++y)
                    for (int x = 0; x < cameratest::kTile; ++x)
                        tile.pixels[static_cast<std::size_t>(y * cameratest::kTile + x)] =
                            cameratest::WorldPixel(column * cameratest::kTile + x, row * cameratest::kTile + y);
                tiles.push_back(tile);
            }
        std::ofstream(game.Folder("Backgrounds") / "shotbg.blk", std::ios::binary)
            << sprite_writer::MakeBlk(1, 8, 6, tiles);
        std::ofstream(game.Folder("Images") / "low.c16", std::ios::binary) << RunLengthFile({low, lowPosed});
        std::ofstream(game.Folder("Images") / "high.c16", std::ios::binary) << RunLengthFile({high});
        std::ofstream(game.Folder("Images") / "tinted.s16", std::ios::binary) << PlainFile({tinted});
        return game.Start();
    }
    static std::string UniqueGame(const char* what) {
        return std::string("OmbPhoto") + what + std::to_string(getpid());
    }

    // Runs a script; its output, expecting success.
    static std::string Run(const DemoGame& game, const std::string& script) {
        const ToolResult result = RunRequestTool(game, "execute\n" + script);
        EXPECT_EQ(result.exitCode, 0) << script << ": " << result.out;
        return result.out;
    }
    // Runs a script until its output is the one wanted (the engine ticks
    // by itself); the last output.
    static std::string RunUntil(const DemoGame& game, const std::string& script, const std::string& wanted) {
        std::string out;
        for (int i = 0; i < 100 && out != wanted; ++i) {
            if (i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            out = Run(game, script);
        }
        return out;
    }
    // The world's map, and three agents on planes 3, 7 and 7.
    static void BuildScene(const DemoGame& game) {
        Run(game,
            "mapk mapd 10000 10000 setv va00 addm 0 0 1024 768 \"shotbg\" meta va00 -1 -1 0 "
            "new: simp 1 1 1 \"low\" 2 0 3 mvto 410 330 "
            "new: simp 1 1 2 \"high\" 1 0 7 mvto 440 350 "
            "new: simp 1 1 3 \"tinted\" 1 0 7 mvto 420 360");
    }
    static fs::path Photograph(const DemoGame& game, const std::string& name) {
        return game.Folder("Worlds") / "Startup" / "Images" / (name + ".s16");
    }

    Sprite low, lowPosed, high, tinted, tintedAfter;
};

TEST_F(PhotographRequests, PhotographsShowWhatANaivePainterDraws) {
    DemoGame game(UniqueGame("Paint"));
    const pid_t engine = StartGame(game);
    ASSERT_NE(engine, 0) << game.EngineOutput();
    BuildScene(game);
    std::vector<Placed> scene = {{&low, 410, 330, 3}, {&high, 440, 350, 7}, {&tinted, 420, 360, 7}};

    Run(game, std::string("snap \"shot\"") + kSnapArea);
    const fs::path shot = Photograph(game, "shot");
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_EQ(fs::file_size(shot), 14u + 160u * 120u * 2u);
    std::ifstream file(shot, std::ios::binary);
    char header[14] = {};
    file.read(header, sizeof header);
    EXPECT_EQ(header[0], 1) << "flags 1 on the 565 display";
    EXPECT_EQ(header[4], 1) << "one image";
    EXPECT_EQ(header[6], 14) << "at offset 14";
    Dump dump = DumpSprite(shot);
    ASSERT_EQ(dump.exitCode, 0);
    EXPECT_EQ(dump.header, "s16 565 1");
    EXPECT_EQ(dump.size, "0 160x120");
    EXPECT_EQ(PixelDifferences(dump.pixels, Paint(scene)), "");

    // A hidden agent and a line across the area are left out.
    Run(game, "enum 1 1 2 show 0 next enum 1 1 1 line 400 330 600 470 255 255 255 0 0 next snap \"hidden\"" +
                  std::string(kSnapArea));
    scene[1].shown = false;
    EXPECT_EQ(PixelDifferences(DumpSprite(Photograph(game, "hidden")).pixels, Paint(scene)), "");

    // A new pose and plane show in the next photograph.
    Run(game, "enum 1 1 1 pose 1 plne 9 next snap \"posed\"" + std::string(kSnapArea));
    scene[0] = {&lowPosed, 410, 330, 9};
    EXPECT_EQ(PixelDifferences(DumpSprite(Photograph(game, "posed")).pixels, Paint(scene)), "");

    // Tinted: red stays, blue becomes 0x781E.
    Run(game, "enum 1 1 3 tint 255 128 128 128 128 next snap \"tinted\"" + std::string(kSnapArea));
    scene[2].sprite = &tintedAfter;
    EXPECT_EQ(PixelDifferences(DumpSprite(Photograph(game, "tinted")).pixels, Paint(scene)), "");

    // SNAX finds it; LOFT of a file an agent shows keeps it.
    EXPECT_EQ(Run(game, "outv snax \"shot\" outv snax \"nothing\""), "10");
    EXPECT_EQ(Run(game, "outv loft \"low\""), "1");
    EXPECT_TRUE(fs::exists(game.Folder("Images") / "low.c16"));
    EXPECT_EQ(DemoGame::Stop(engine), 1);
}

TEST_F(PhotographRequests, CameraCommandsTrackingAndTheFullScreenSwitch) {
    DemoGame game(UniqueGame("Camera"));
    const pid_t engine = StartGame(game);
    ASSERT_NE(engine, 0) << game.EngineOutput();
    BuildScene(game);

    EXPECT_EQ(Run(game, "outv wndw outs \" \" outv wndh"), "800 600");
    // The metaroom's area is its last pixel included: 1023 wide.
    EXPECT_EQ(Run(game, "cmra 1000 100 0 outv wndl outs \" \" outv wndr"), "223 1023");
    const ToolResult outside = RunRequestTool(game, "execute\ncmra 5000 100 0");
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_NE(outside.out.find(SkivText(38)), std::string::npos) << outside.out;
    EXPECT_EQ(Run(game, "cmrp 500 400 0 outv cmrx outs \" \" outv cmry"), "500 400");
    // TARG's centre is (455, 365).
    EXPECT_EQ(Run(game, "enum 1 1 2 cmrt 0 next outv cmrx outs \" \" outv cmry"), "455 365");

    // Hard tracking pulls the view onto the rectangle's edge at a tick:
    // the centre (715, 315) lies 115 right of the rectangle [200, 600].
    Run(game, "cmra 0 0 0 enum 1 1 2 trck targ 50 50 2 0 next");
    EXPECT_EQ(Run(game, "enum 1 1 2 doif trck eq targ outs \"tracked\" endi next"), "tracked");
    Run(game, "enum 1 1 2 mvto 700 300 next");
    EXPECT_EQ(RunUntil(game, "outv wndl", "115"), "115");
    Run(game, "trck null 0 0 0 0");
    EXPECT_EQ(Run(game, "doif trck eq null outs \"stopped\" endi"), "stopped");

    // WDOW asks; the window switches at its next message.
    EXPECT_EQ(Run(game, "outv wdow"), "0");
    Run(game, "wdow");
    EXPECT_EQ(RunUntil(game, "outv wdow", "1"), "1");
    Run(game, "wdow");
    EXPECT_EQ(RunUntil(game, "outv wdow", "0"), "0");
    EXPECT_EQ(DemoGame::Stop(engine), 1);
}

TEST_F(PhotographRequests, OnA555DisplayThePhotographIsFlagged0AndHolds555Pixels) {
    DemoGame game(UniqueGame("555"));
    game.environment.push_back("OMB_DISPLAY_FORMAT=555");
    const pid_t engine = StartGame(game);
    ASSERT_NE(engine, 0) << game.EngineOutput();
    BuildScene(game);
    Run(game, std::string("snap \"shot\"") + kSnapArea);
    Dump dump = DumpSprite(Photograph(game, "shot"));
    ASSERT_EQ(dump.exitCode, 0);
    EXPECT_EQ(dump.header, "s16 555 1");
    std::vector<std::uint16_t> want = Paint({{&low, 410, 330, 3}, {&high, 440, 350, 7}, {&tinted, 420, 360, 7}});
    for (std::uint16_t& p : want)
        p = PhotoTo555(p);
    EXPECT_EQ(PixelDifferences(dump.pixels, want), "");
    EXPECT_EQ(DemoGame::Stop(engine), 1);
}

}  // namespace
