/*
 * Runs File against real files in a temporary folder and checks the sizes, positions and errors it
 * reports and how it matches names. The fixture fills the shared catalogue before each test and
 * clears it afterwards, so the texts formatted into exceptions are known. Thrown turns a failure
 * into a number and a message that can be compared. Written results are read back through
 * tmp.Read, so those checks do not rest on File's own reading.
 */
#include "common/File.h"

#include "support/TempDir.h"
#include "FilesTestCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>

namespace {
struct FileTest : ::testing::Test {
    void SetUp() override { LoadFilesTestCatalogue(); }
    void TearDown() override { theCatalogue().Clear(); }
    TempDir tmp;
};

// The exception's number and message, or 0 and "" when nothing was thrown.
template <class F>
std::pair<int, std::string> Thrown(F f) {
    // Just FileException is turned into a result; an exception of another type passes through to
    // the calling test.
    try {
        f();
    } catch (const File::FileException& e) {
        return {e.GetNumber(), e.what()};
    }
    return {0, ""};
}
}  // namespace

TEST_F(FileTest, FailuresThrowTheirCatalogueMessageAndNumber) {
    tmp.Write("empty.txt", "");
    std::filesystem::create_directory(tmp.path() / "folder");
    const std::string missing = tmp / "missing.txt";
    const std::string empty = tmp / "empty.txt";
    const std::string folder = tmp / "folder";
    const std::string noParent = tmp / "no/such/file.txt";

    // The constructor given a path opens it at once, so its failure carries the same "File::Open"
    // prefix as a call to Open.
    auto r = Thrown([&] { File f(missing); });
    EXPECT_EQ(r.first, 91);
    EXPECT_EQ(r.second, "File::Open\n\ncannot open " + missing + ": No such file or directory");

    r = Thrown([&] {
        File f;
        f.Open(empty);
    });
    EXPECT_EQ(r.first, 74);
    EXPECT_EQ(r.second, "File::Open\n\nempty " + empty);

    r = Thrown([&] {
        File f;
        f.Open(folder);
    });
    EXPECT_EQ(r.first, 91);
    EXPECT_EQ(r.second, "File::Open\n\ncannot open " + folder + ": Is a directory");

    // Create does not make missing parent folders, so a path below "no/such" fails.
    r = Thrown([&] {
        File f;
        f.Create(noParent);
    });
    EXPECT_EQ(r.first, 142);
    EXPECT_EQ(r.second, "File::Create\n\ncannot create " + noParent + ": No such file or directory");
    r = Thrown([&] {
        File f;
        f.CreateEmpty(folder);
    });
    EXPECT_EQ(r.first, 142);

    // Without the catalogue's texts the failure is still a FileException.
    theCatalogue().Clear();
    r = Thrown([&] { File f(missing); });
    EXPECT_EQ(r.first, 91);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the text open.
    EXPECT_EQ(r.second.rfind("File::Open\n\nCatalogue Error: ", 0), 0u) << r.second;
}

TEST_F(FileTest, CreateKeepsTheOldTailAndCreateEmptyDoesNot) {
    const std::string path = tmp / "data.bin";
    {
        File f;
        EXPECT_EQ(f.Create(path), 0);
        EXPECT_EQ(f.Write("0123456789", 10), 10);
    }
    {
        File f;
        // Create returns the size already there, 10 here and 0 for a new file, and starts at
        // position 0, so writing "ab" replaces just the first two bytes.
        EXPECT_EQ(f.Create(path), 10);
        EXPECT_EQ(f.GetPosition(), 0);
        f.Write("ab", 2);
    }
    EXPECT_EQ(tmp.Read("data.bin"), "ab23456789");
    {
        File f;
        EXPECT_EQ(f.CreateEmpty(path), 0);
        f.Write("xy", 2);
    }
    EXPECT_EQ(tmp.Read("data.bin"), "xy");
    {
        File f;
        EXPECT_EQ(f.CreateEmpty(tmp / "New.TXT", GENERIC_WRITE), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / "New.TXT"));
}

TEST_F(FileTest, SeekAndReadStayInsideTheFile) {
    tmp.Write("six.bin", "abcdef");
    File f(tmp / "six.bin");
    EXPECT_EQ(f.GetSize(), 6);
    // Position 6, just past the last byte, is allowed, but 7 is refused. A refused Seek returns -1
    // and leaves the position alone: from 4, going back 5 would give -1, so it stays at 4.
    EXPECT_EQ(f.Seek(6, FILE_BEGIN), 6);
    EXPECT_EQ(f.Seek(7, FILE_BEGIN), -1);
    EXPECT_EQ(f.GetPosition(), 6);
    EXPECT_EQ(f.Seek(-2, FILE_END), 4);
    EXPECT_EQ(f.Seek(-5, FILE_CURRENT), -1);
    EXPECT_EQ(f.Seek(-1, FILE_BEGIN), -1);
    EXPECT_EQ(f.GetPosition(), 4);

    char buffer[4] = {};
    // Four bytes are asked for at position 4 of 6, so the two that remain are delivered; at the
    // end Read returns 0 rather than throwing.
    EXPECT_EQ(f.Read(buffer, 4), 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(f.GetPosition(), 6);
    EXPECT_EQ(f.Read(buffer, 4), 0);
    EXPECT_EQ(f.GetPosition(), 6);

    EXPECT_EQ(f.SeekToStart(), 0);
    EXPECT_EQ(f.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");

    // After Close the same object still answers calls: position 0, nothing read, and -1 even for a
    // Seek to the start.
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetPosition(), 0);
    EXPECT_EQ(f.Read(buffer, 1), 0);
    EXPECT_EQ(f.Seek(0, FILE_BEGIN), -1);
}

TEST_F(FileTest, ExistingFilesAreFoundIgnoringLetterCase) {
    tmp.Write("Sprites/foo.c16", "lower");
    tmp.Write("Sprites/FOO.c16", "upper");
    tmp.Write("Sprites/bar.s16", "bar");
    File f;
    EXPECT_EQ(f.Open(tmp / "Sprites/BAR.S16"), 3);
    EXPECT_EQ(f.GetName(), tmp / "Sprites/BAR.S16");
    // Neither variant is exact: the first in byte order wins.
    char buffer[5];
    // The folder's case differs as well as the file's. "FOO.c16" wins because 'F' (0x46) sorts
    // before 'f' (0x66).
    f.Open(tmp / "sprites/Foo.C16");
    ASSERT_EQ(f.Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "upper");
    // Create opens the existing variant rather than making a second file.
    f.Create(tmp / "SPRITES/bar.S16");
    f.Write("B", 1);
    f.Close();
    EXPECT_EQ(tmp.Read("Sprites/bar.s16"), "Bar");
    // An exact name is taken over its variants.
    f.Open(tmp / "Sprites/foo.c16");
    ASSERT_EQ(f.Read(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "lower");
    // CreateEmpty empties the existing variant, and a new name is made as given.
    f.CreateEmpty(tmp / "sprites/BAR.s16");
    f.Close();
    f.CreateEmpty(tmp / "sprites/New.s16");
    f.Write("n", 1);
    f.Close();
    EXPECT_EQ(tmp.Read("Sprites/bar.s16"), "");
    EXPECT_EQ(tmp.Read("Sprites/New.s16"), "n");
    // The four entries are FOO.c16, foo.c16, bar.s16 and New.s16; a fifth would mean that a
    // differently spelled name had made a second file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp / "Sprites"), {}), 4);
}
