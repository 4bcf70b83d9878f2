// Bringing sprite files to the display's pixel format: one file by way of a
// temporary copy, and every sprite file of the three directories when the
// engine starts on a display other than the one recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "display/DisplayEngine.h"
#include "platform/Window.h"

namespace fs = std::filesystem;
namespace sw = sprite_writer;

namespace {

class ConversionTest : public SpriteTest {
protected:
    // The string value, "missing" when there is none (reading writes none).
    std::string ConversionData() {
        std::string value = "missing";
        Registry& registry = theRegistry();
        registry.GetString(registry.GetGameKeyPath(), "Conversion Data", value, HKEY_LOCAL_MACHINE);
        return value;
    }
    // The names in a game directory, sorted.
    std::vector<std::string> Names(int directory) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path() / DirectoryTable::GetFolderName(directory)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::uint32_t DisplayType() {
        std::uint32_t value = 12345;
        Registry& registry = theRegistry();
        registry.GetDword(registry.GetGameKeyPath(), "Display Type", value, HKEY_LOCAL_MACHINE);
        return value;
    }
};

const std::string k555 = sw::MakeS16(0, {sw::Filled(3, 3, 0x4210)});
const std::string k565 = sw::MakeS16(1, {sw::Filled(3, 3, 0x8430)});

}  // namespace

TEST_F(ConversionTest, OneFileIsConvertedByWayOfItsTemporaryCopy) {
    DisplayEngine& engine = theDisplayEngine();
    const std::string file = Put(IMAGES_DIR, "a.s16", k555);
    EXPECT_TRUE(engine.ConvertSpriteFile(file, 2));
    EXPECT_EQ(Get(IMAGES_DIR, "a.s16"), k565);
    EXPECT_EQ(ConversionData(), "");

    // Already in the format: nothing is copied and the registry untouched.
    theRegistry().SetString(theRegistry().GetGameKeyPath(), "Conversion Data", "mark", HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(engine.ConvertSpriteFile(file, 2));
    EXPECT_EQ(ConversionData(), "mark");
    EXPECT_EQ(Get(IMAGES_DIR, "a.s16"), k565);

    // Refused or unreadable files stay as they were, byte for byte.
    const std::string cut = k555.substr(0, k555.size() - 1);
    const std::string damaged = Put(IMAGES_DIR, "cut.s16", cut);
    EXPECT_FALSE(engine.ConvertSpriteFile(damaged, 2));
    EXPECT_EQ(Get(IMAGES_DIR, "cut.s16"), cut);
    EXPECT_FALSE(engine.ConvertSpriteFile(Put(IMAGES_DIR, "tiny.s16", "\x00\x00"), 2));
    EXPECT_FALSE(engine.ConvertSpriteFile(m_dir / "Images/missing.s16", 2));
    EXPECT_EQ(ConversionData(), "mark");
    // No copy is left behind, whatever the outcome.
    EXPECT_EQ(Names(IMAGES_DIR), (std::vector<std::string>{"a.s16", "cut.s16", "tiny.s16"}));
}

TEST_F(ConversionTest, WhatStandsAtTheOldTemporaryNameIsLeftAlone) {
    // The converted copy once went by the file's name with ".tmp.s16"
    // appended; whatever someone put at that name stays as it was.
    const std::string outside = m_dir / "outside";
    struct Case {
        const char* name;
        std::function<void(const std::string& at)> plant;
        std::function<void(const std::string& at)> check;
    };
    const std::vector<Case> cases = {
        {"link", [&](const std::string& at) { fs::create_symlink(outside, at); },
         [&](const std::string& at) {
             EXPECT_EQ(fs::read_symlink(at), outside);
             EXPECT_EQ(m_dir.Read("outside"), "not a sprite");
         }},
        {"dangling link", [&](const std::string& at) { fs::create_symlink(m_dir / "nowhere", at); },
         [&](const std::string& at) {
             EXPECT_EQ(fs::read_symlink(at), m_dir / "nowhere");
             EXPECT_FALSE(m_dir.Exists("nowhere"));
         }},
        {"file", [&](const std::string& at) { std::ofstream(at, std::ios::binary) << "someone's file"; },
         [&](const std::string& at) {
             std::ifstream in(at, std::ios::binary);
             EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone's file");
         }},
        {"folder",
         [&](const std::string& at) {
             fs::create_directory(at);
             std::ofstream(at + "/inside") << "x";
         },
         [&](const std::string& at) { EXPECT_TRUE(fs::exists(at + "/inside")); }},
    };
    DisplayEngine& engine = theDisplayEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.Write("outside", "not a sprite");
        const std::string file = Put(IMAGES_DIR, "a.s16", k555);
        const std::string planted = file + ".tmp.s16";
        c.plant(planted);
        const fs::file_type kind = fs::symlink_status(planted).type();
        EXPECT_TRUE(engine.ConvertSpriteFile(file, 2));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(Get(IMAGES_DIR, "a.s16"), k565);
        EXPECT_EQ(fs::symlink_status(planted).type(), kind);
        c.check(planted);
        EXPECT_EQ(Names(IMAGES_DIR), (std::vector<std::string>{"a.s16", "a.s16.tmp.s16"}));
        fs::remove_all(planted);
    }
}

TEST_F(ConversionTest, StartingOnAnotherDisplayConvertsTheSpriteDirectoriesOnce) {
    const std::string runLength555 = sw::MakeC16(0, {sw::Image{3, 1, {0, 0x7FFF, 0x4210}}});
    const std::string tiles555 = sw::MakeBlk(0, 1, 1, {sw::Filled(128, 128, 0x4210)});
    Put(IMAGES_DIR, "a.S16", k555);
    Put(IMAGES_DIR, "z.c16", runLength555);
    Put(BACKGROUNDS_DIR, "b.blk", tiles555);
    Put(BACKGROUNDS_DIR, "c.BLk", tiles555);
    Put(OVERLAY_DATA_DIR, "d.S16x", k555);
    Put(OVERLAY_DATA_DIR, "e.s16", "");
    Put(OVERLAY_DATA_DIR, "tmp.c16", runLength555);
    Put(OVERLAY_DATA_DIR, "noextension", k555);
    // Older versions converted through these names; what stands there now
    // is not theirs to write through.
    m_dir.Write("outside", "not a sprite");
    fs::create_symlink(m_dir / "outside", m_dir / "Images/tmp.s16");
    Registry& registry = theRegistry();
    registry.SetDword(registry.GetGameKeyPath(), "Display Type", 1, HKEY_LOCAL_MACHINE);

    ASSERT_TRUE(platform::StartWindowSystem());
    HWND window = platform::SystemWindow::Create(
        "conversion", 800, 600, [](HWND, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t { return 0; });
    ASSERT_NE(window, nullptr);
    DisplayEngine& engine = theDisplayEngine();
    ASSERT_TRUE(engine.Start(window, false));
    EXPECT_EQ(Get(IMAGES_DIR, "a.S16"), k565);
    EXPECT_EQ(Get(IMAGES_DIR, "z.c16"), sw::MakeC16(1, {sw::Image{3, 1, {0, 0xFFFF, 0x8430}}}));
    EXPECT_EQ(Get(BACKGROUNDS_DIR, "b.blk"), sw::MakeBlk(1, 1, 1, {sw::Filled(128, 128, 0x8430)}));
    EXPECT_EQ(Get(BACKGROUNDS_DIR, "c.BLk"), tiles555);
    EXPECT_EQ(Get(OVERLAY_DATA_DIR, "d.S16x"), k555);
    EXPECT_EQ(Get(OVERLAY_DATA_DIR, "e.s16"), "");
    EXPECT_EQ(Get(OVERLAY_DATA_DIR, "tmp.c16"), runLength555);
    EXPECT_EQ(Get(OVERLAY_DATA_DIR, "noextension"), k555);
    EXPECT_EQ(DisplayType(), 2u);
    EXPECT_EQ(ConversionData(), "");
    EXPECT_EQ(fs::read_symlink(m_dir / "Images/tmp.s16"), m_dir / "outside");
    EXPECT_EQ(m_dir.Read("outside"), "not a sprite");
    EXPECT_EQ(Names(IMAGES_DIR), (std::vector<std::string>{"a.S16", "tmp.s16", "z.c16"}));
    EXPECT_EQ(Names(BACKGROUNDS_DIR), (std::vector<std::string>{"b.blk", "c.BLk"}));
    engine.ShutDown();

    // A second start finds the files in the display's format already.
    Put(IMAGES_DIR, "late.s16", k555);
    ASSERT_TRUE(engine.Start(window, false));
    EXPECT_EQ(Get(IMAGES_DIR, "late.s16"), k555);
    engine.ShutDown();
    platform::SystemWindow::Destroy(window);
    // The only messages are those of the engine's own galleries, which this
    // game lacks.
    for (const std::string& shown : m_shown)
        EXPECT_NE(shown.find("Chars.s16"), std::string::npos) << shown;
}
