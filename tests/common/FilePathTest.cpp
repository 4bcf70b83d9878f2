#include "common/FilePath.h"

#include "common/DirectoryTable.h"
#include "common/File.h"
#include "common/FileFunctions.h"
#include "common/OmbrelianArchive.h"

#include "FilesTestCatalogue.h"
#include "support/ArchiveBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
// A game with its Images and Sounds directories and a world "Home" that has
// its own copy of Images.
struct FilePathTest : ::testing::Test {
    void SetUp() override {
        table.Clear();
        table.SetDirectory(IMAGES_DIR, tmp.dir() + "game/Images");
        table.SetDirectory(SOUNDS_DIR, tmp.dir() + "game/Sounds/");
        table.SetDirectory(WORLDS_DIR, tmp.dir() + "Worlds/");
        tmp.Write("game/Images/both.s16", "game");
        tmp.Write("game/Images/game.s16", "game");
        tmp.Write("Worlds/Home/Images/both.s16", "world");
        tmp.Write("Worlds/Home/Images/Only.C16", "world");
        tmp.Write("Worlds/Home/Images/Mixed.S16", "world");
        tmp.Write("Worlds/Away/Images/away.s16", "away");
        table.SetWorldName("Home");
    }
    void TearDown() override { table.Clear(); }
    TempDir tmp;
    DirectoryTable& table = theDirectoryTable();
    std::string game = tmp.dir() + "game/Images/";
    std::string home = tmp.dir() + "Worlds/Home/Images/";
};
}  // namespace

TEST_F(FilePathTest, ResolvesIntoTheWorldCopyFirst) {
    struct Case {
        const char* name;
        bool check, force;
        bool inWorld;
        std::string full;
    };
    const Case cases[] = {
        {"both.s16", true, false, true, home + "both.s16"},   {"both.s16", false, false, false, game + "both.s16"},
        {"game.s16", true, false, false, game + "game.s16"},  {"new.s16", true, false, false, game + "new.s16"},
        {"new.s16", false, true, true, home + "new.s16"},      // forced: the world's folder and the name
        {"only.s16", true, false, true, home + "Only.C16"},    // Images also takes the C16 file
        {"MIXED.s16", true, false, true, home + "Mixed.S16"},  // found ignoring case
        {"GAME.S16", true, false, false, game + "game.s16"},
    };
    for (const Case& c : cases) {
        FilePath p(c.name, IMAGES_DIR, c.check, c.force);
        EXPECT_EQ(p.IsInWorld(), c.inWorld) << c.name;
        EXPECT_EQ(p.GetFullPath(), c.full) << c.name;
        EXPECT_EQ(p.GetFileName(), c.name);
    }

    // The C16 alternative is for Images only.
    tmp.Write("Worlds/Home/Sounds/beep.C16", "");
    EXPECT_FALSE(FilePath("beep.wav", SOUNDS_DIR).IsInWorld());

    // A complete path is used as it is (apart from letter case).
    EXPECT_EQ(FilePath(tmp.dir() + "GAME/images/Both.S16", -1).GetFullPath(), game + "both.s16");

    // A path in the world follows the world loaded at the time it is used.
    FilePath both("both.s16", IMAGES_DIR);
    table.SetWorldName("Away");
    EXPECT_EQ(both.GetFullPath(), tmp.dir() + "Worlds/Away/Images/both.s16");
    table.SetWorldName("");
    EXPECT_EQ(both.GetFullPath(), "");
    EXPECT_FALSE(FilePath("both.s16", IMAGES_DIR).IsInWorld());
}

TEST_F(FilePathTest, FindInWorldDirectoryAndAppendToName) {
    std::string path = "unchanged";
    FilePath sound("x.wav", SOUNDS_DIR, false);
    EXPECT_FALSE(sound.FindInWorldDirectory(path, false));  // the world has no Sounds copy
    EXPECT_EQ(path, "unchanged");
    EXPECT_FALSE(sound.FindInWorldDirectory(path, true));  // now it has, but not the file
    EXPECT_EQ(path, tmp.dir() + "Worlds/Home/Sounds/x.wav");
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "Worlds/Home/Sounds"));

    FilePath font("both", IMAGES_DIR);
    EXPECT_FALSE(font.IsInWorld());
    FilePath sprite = FilePath::AppendToName(font, ".s16");
    EXPECT_EQ(sprite.GetFileName(), "both.s16");
    EXPECT_EQ(sprite.GetDirectory(), IMAGES_DIR);
    EXPECT_TRUE(sprite.IsInWorld());
    EXPECT_FALSE(FilePath::AppendToName(font, ".c16").IsInWorld());
}

TEST_F(FilePathTest, ANameThatLeavesItsFolderIsNeverJoinedToIt) {
    LoadFilesTestCatalogue();
    // Files where the names below point, as a name of Images sees them.
    tmp.Write("game/up.s16", "up");
    tmp.Write("Worlds/Home/up.s16", "up");
    const std::string absolute = tmp.dir() + "game/up.s16";
    for (const std::string& name :
         {std::string("../up.s16"), std::string("../../game/up.s16"), absolute, std::string(".."),
          std::string("sub/../../up.s16"), std::string("..\\up.s16"), std::string("\\up.s16"), std::string("a/..")}) {
        EXPECT_FALSE(StaysInFolder(name)) << name;
        try {
            CheckContentName(name);
            ADD_FAILURE() << name;
        } catch (const File::FileException& e) {
            EXPECT_EQ(std::string(e.what()), "CheckContentName\n\nopen " + name);
        }
        for (bool check : {true, false}) {
            const FilePath path(name, IMAGES_DIR, check, !check);
            EXPECT_EQ(path.GetFullPath(), "") << name;
            std::string found = "unchanged";
            EXPECT_FALSE(path.FindInWorldDirectory(found, false)) << name;
            EXPECT_EQ(found, "") << name;
        }
    }
    // A drive prefix, absolute elsewhere, and a zero byte, which would cut
    // the name the system sees short, leave too.
    for (const std::string& name : {std::string("C:up.s16"), std::string("c:\\up.s16"), std::string("up\0.s16", 7)}) {
        EXPECT_FALSE(StaysInFolder(name)) << name;
        EXPECT_EQ(FilePath(name, IMAGES_DIR, false).GetFullPath(), "") << name;
    }
    // Dots that are not a component of their own, folders inside, and an
    // empty name (the directory itself) stay.
    for (const char* name : {"a..b.s16", "...s16", "..x", "sub/x.s16", "./x.s16", "", "ab:c.s16"}) {
        EXPECT_TRUE(StaysInFolder(name)) << name;
        EXPECT_NO_THROW(CheckContentName(name)) << name;
    }
    EXPECT_EQ(FilePath("./game.s16", IMAGES_DIR, false).GetFullPath(), game + "./game.s16");
    // A complete path is the engine's own and used as it is.
    EXPECT_EQ(FilePath(absolute, -1).GetFullPath(), absolute);
    // Four-character names come from scripts and catalogues too.
    const auto token = [](const char* name) {
        std::uint32_t t = 0;
        for (int i = 0; i < 4 && name[i]; ++i)
            t |= static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
        return t;
    };
    EXPECT_EQ(BuildTokenFilePath(token("../u"), "s16", IMAGES_DIR, false), "");
    EXPECT_EQ(BuildTokenFilePath(token("/up"), "s16", IMAGES_DIR, false), "");
    EXPECT_EQ(BuildTokenFilePath(token("game"), "s16", IMAGES_DIR, false), game + "game.s16");
}

TEST(FilePath, NamesExtensionsAndComparisons) {
    struct Ext {
        const char* name;
        const char* ext;
        const char* result;
    };
    const Ext exts[] = {
        {"abc", "s16", "abc.s16"},
        {"abc.c16", "s16", "abc.s16"},
        {"a.b.c16", "s16", "a.b.s16"},
        {"abc.", "s16", "abc.s16"},
    };
    for (const Ext& e : exts) {
        FilePath p(e.name, -1, false);
        p.SetExtension(e.ext);
        EXPECT_EQ(p.GetFileName(), e.result);
    }
    FilePath token(0x61333042u, "c16x", 4);  // "B03a"
    EXPECT_EQ(token.GetFileName(), "B03a.c16");
    EXPECT_FALSE(token.IsInWorld());

    FilePath a("Foo.S16", 2, false), b("foo.s16", 2, false), c("foo.s16", 3, false), d("foo.s16", 2, false, true),
        e("foo.s1", 2, false);
    EXPECT_TRUE(FilePathsEqual(a, b));
    EXPECT_FALSE(FilePathsDiffer(a, b));
    EXPECT_TRUE(FilePathsDiffer(a, c));
    EXPECT_TRUE(FilePathsDiffer(a, d));
    EXPECT_TRUE(FilePathsDiffer(a, e));
    b.Set("other", 3);
    EXPECT_EQ(b.GetDirectory(), 3);
    EXPECT_EQ(b.GetFileName(), "other");

    struct Cmp {
        const char* a;
        const char* b;
        int result;
    };
    const Cmp cmps[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"B", "a", 1},         {"ab", "abc", -1}, {"abc", "ab", 1},
        {nullptr, "", -1}, {"", nullptr, 1},   {nullptr, nullptr, 0}, {"_", "a", -1},    {"_", "A", -1},
    };
    for (const Cmp& c : cmps)
        EXPECT_EQ(CompareNoCase(c.a, c.b), c.result) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
}

TEST_F(FilePathTest, ArchiveFormRecomputesTheWorldMark) {
    FilePath inWorld("both.s16", IMAGES_DIR);
    FilePath notInWorld("Only.s16", IMAGES_DIR, false);
    FilePath complete("/abs/x", -1, false, true);
    ASSERT_TRUE(inWorld.IsInWorld());
    const std::string bytes =
        archive_bytes::Saved([&](OmbrelianArchive& archive) { archive << inWorld << notInWorld << complete; });
    // Between saving and loading the world's copy of both.s16 goes away.
    std::filesystem::remove(tmp.path() / "Worlds/Home/Images/both.s16");
    FilePath a, b, c;
    archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
        archive >> a >> b >> c;
        return true;
    });
    EXPECT_EQ(a.GetFileName(), "both.s16");
    EXPECT_EQ(a.GetDirectory(), IMAGES_DIR);
    EXPECT_FALSE(a.IsInWorld());
    EXPECT_EQ(a.GetFullPath(), game + "both.s16");
    EXPECT_TRUE(b.IsInWorld());
    EXPECT_EQ(b.GetFullPath(), home + "Only.C16");
    EXPECT_EQ(c.GetDirectory(), -1);
    EXPECT_EQ(c.GetFileName(), "/abs/x");
    EXPECT_FALSE(c.IsInWorld());
}
