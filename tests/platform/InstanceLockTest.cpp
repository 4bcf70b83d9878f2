// The single-instance lock of a game: one holder at a time, an owner-only
// file inside the lock directory, free again once released.
// The name of a game's lock is GAME_unique.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/InstanceLock.h"
#include "support/SettingsForAWhile.h"
#include "support/TempDir.h"

namespace {

TEST(InstanceLock, OneHolderPerNameUntilReleasedAndTheFileIsOwnerOnly) {
    const TempDir lockDir;
    const std::filesystem::path& dir = lockDir.path();
    SettingsForAWhile settings;
    settings.Set("XDG_RUNTIME_DIR", dir.string());

    platform::InstanceLock first, second, other;
    ASSERT_TRUE(first.Take("Garden_unique"));
    EXPECT_TRUE(first.Holds("Garden_unique"));
    EXPECT_TRUE(first.Take("Garden_unique"));  // already its own
    // One object holds one lock: taking another is refused, not reported as
    // held while the first one is.
    EXPECT_FALSE(first.Take("Lake_unique"));
    EXPECT_FALSE(first.Holds("Lake_unique"));
    EXPECT_FALSE(second.Take("Garden_unique"));
    EXPECT_FALSE(second.Holds("Garden_unique"));
    EXPECT_TRUE(other.Take("Pond_unique"));
    struct stat info {};
    ASSERT_EQ(stat((dir / "Garden_unique").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_FALSE(first.Holds("Garden_unique"));
    EXPECT_TRUE(second.Take("Garden_unique"));

    EXPECT_EQ(platform::InstanceLock::NameForGame("Garden"), "Garden_unique");
    // A name cannot lead the file out of the lock directory.
    EXPECT_EQ(platform::InstanceLock::PathFor("../x/y_unique"), (dir / ".._x_y_unique").string());
    // Without a runtime directory the lock lies in the temporary directory.
    settings.Set("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(platform::InstanceLock::PathFor("G_unique").rfind(std::filesystem::temp_directory_path().string(), 0),
              0u);
}

}  // namespace
