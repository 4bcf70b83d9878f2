// Writing files by name without following a link at the name: a new file
// only where nothing stands, and an output stream over a regular file only.
#include "platform/UnlinkedFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class UnlinkedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.Write("outside/kept.txt", "kept");
        tmp.Write("inside/regular.txt", "old content");
        fs::create_directories(tmp.path() / "inside" / "folder");
        fs::create_symlink(tmp.path() / "outside" / "made.txt", Inside("dangling"));
        fs::create_symlink(tmp.path() / "outside" / "kept.txt", Inside("linked"));
        ASSERT_EQ(::mkfifo(Inside("pipe").c_str(), 0600), 0);
    }
    std::string Inside(const std::string& name) const { return (tmp.path() / "inside" / name).string(); }
    // Nothing outside changed: no file made where the dangling link points,
    // the linked file as it was.
    void ExpectOutsideUnchanged(const std::string& label) const {
        EXPECT_FALSE(tmp.Exists("outside/made.txt")) << label;
        EXPECT_EQ(tmp.Read("outside/kept.txt"), "kept") << label;
    }

    TempDir tmp;
};

}  // namespace

TEST_F(UnlinkedFiles, ANewFileIsMadeOnlyWhereNothingStands) {
    EXPECT_TRUE(platform::WriteNewFile(Inside("new.txt"), "new", 3));
    EXPECT_EQ(tmp.Read("inside/new.txt"), "new");
    EXPECT_TRUE(platform::WriteNewFile(Inside("empty.txt"), "", 0));
    EXPECT_TRUE(tmp.Exists("inside/empty.txt"));

    for (const char* name : {"dangling", "linked", "regular.txt", "folder", "pipe", "missing/x.txt"}) {
        EXPECT_FALSE(platform::WriteNewFile(Inside(name), "new", 3)) << name;
        ExpectOutsideUnchanged(name);
    }
    EXPECT_EQ(tmp.Read("inside/regular.txt"), "old content");
}

TEST_F(UnlinkedFiles, AnOutputFileIsARegularFileReachedWithoutALink) {
    for (const bool append : {false, true}) {
        for (const char* name : {"dangling", "linked", "folder", "pipe"}) {
            EXPECT_EQ(platform::OpenOutputFile(Inside(name), append), nullptr) << name << " " << append;
            ExpectOutsideUnchanged(name);
        }
    }

    // Emptied, or written at its end; made when missing.
    {
        std::unique_ptr<std::ostream> out = platform::OpenOutputFile(Inside("regular.txt"), false);
        ASSERT_NE(out, nullptr);
        *out << "first";
    }
    EXPECT_EQ(tmp.Read("inside/regular.txt"), "first");
    {
        std::unique_ptr<std::ostream> out = platform::OpenOutputFile(Inside("regular.txt"), true);
        ASSERT_NE(out, nullptr);
        *out << " then " << 42;
        EXPECT_TRUE(out->flush());
    }
    EXPECT_EQ(tmp.Read("inside/regular.txt"), "first then 42");
    {
        std::unique_ptr<std::ostream> out = platform::OpenOutputFile(Inside("made.txt"), true);
        ASSERT_NE(out, nullptr);
        *out << std::string(10000, 'x');  // more than the stream keeps before writing
    }
    EXPECT_EQ(tmp.Read("inside/made.txt"), std::string(10000, 'x'));
}
