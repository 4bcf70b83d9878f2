/*
 * Checks the free space query and the errors that opening reports, against real paths in a
 * temporary folder.
 */
#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(FileSystem, DiskFreeSpaceOfThePathItself) {
    TempDir tmp;
    std::uint64_t bytes = 0;
    EXPECT_TRUE(platform::GetDiskFreeSpace(tmp.dir(), bytes));
    std::uint64_t again = 0;
    EXPECT_TRUE(platform::GetDiskFreeSpace("/", again));
    // The parent folder exists, yet the query fails: it does not fall back to the nearest folder
    // there is.
    EXPECT_FALSE(platform::GetDiskFreeSpace(tmp / "missing", bytes));
}

TEST(FileSystem, OpenModes) {
    TempDir tmp;
    int error = 0;
    EXPECT_EQ(platform::OpenFile(tmp / "none", true, false, platform::FileOpenMode::OpenExisting, error),
              platform::kInvalidFileHandle);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(platform::OpenFile(tmp.dir(), true, false, platform::FileOpenMode::OpenExisting, error),
              platform::kInvalidFileHandle);
    // error still held ENOENT from the call before, so EISDIR can only have been set by this one.
    EXPECT_EQ(error, EISDIR);
    // Emptying a file needs write access.
    tmp.Write("f", "abc");
    EXPECT_EQ(platform::OpenFile(tmp / "f", true, false, platform::FileOpenMode::CreateAlways, error),
              platform::kInvalidFileHandle);
    EXPECT_EQ(tmp.Read("f"), "abc");
    EXPECT_EQ(platform::SystemErrorText(ENOENT), "No such file or directory");
}
