// The single-instance lock of a game: one holder at a time on the whole
// machine, an owner-only object beside the game's request objects, free
// again once released or once its holder has died.
// The name of a game's lock is GAME_unique.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/InstanceLock.h"
#include "support/SettingsForAWhile.h"
#include "support/TempDir.h"
#include "support/TestGameName.h"

namespace {

namespace fs = std::filesystem;

fs::path ObjectFile(const std::string& lockName) {
    return "/dev/shm" + platform::InstanceLock::ObjectNameFor(lockName);
}

TEST(InstanceLock, OneHolderPerNameOnTheMachineWhateverTheFolders) {
    const std::string garden = TestGameName("Garden" + std::to_string(getpid())) + "_unique";
    const std::string lake = TestGameName("Lake" + std::to_string(getpid())) + "_unique";
    const std::string pond = TestGameName("Pond" + std::to_string(getpid())) + "_unique";
    const TempDir folders;
    SettingsForAWhile settings;
    settings.Set("XDG_RUNTIME_DIR", (folders.path() / "run1").string());

    platform::InstanceLock first, second, other;
    ASSERT_TRUE(first.Take(garden));
    EXPECT_TRUE(first.Holds(garden));
    EXPECT_TRUE(first.Take(garden));  // already its own
    // One object holds one lock: taking another is refused, not reported as
    // held while the first one is.
    EXPECT_FALSE(first.Take(lake));
    EXPECT_FALSE(first.Holds(lake));
    struct stat info {};
    ASSERT_EQ(stat(ObjectFile(garden).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Other runtime and temporary folders, or none: still the same lock.
    struct Place {
        const char* runtime;
        const char* temporary;
    } places[] = {{"run2", "tmp2"}, {nullptr, "tmp3"}, {nullptr, nullptr}};
    for (const Place& place : places) {
        SettingsForAWhile moved;
        moved.Set("XDG_RUNTIME_DIR",
                  place.runtime ? std::optional((folders.path() / place.runtime).string()) : std::nullopt);
        moved.Set("TMPDIR",
                  place.temporary ? std::optional((folders.path() / place.temporary).string()) : std::nullopt);
        EXPECT_FALSE(second.Take(garden)) << (place.runtime ? place.runtime : "-");
        EXPECT_FALSE(second.Holds(garden));
    }
    EXPECT_TRUE(other.Take(pond));

    // Released: the name is gone and the next taker makes it again.
    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_FALSE(first.Holds(garden));
    EXPECT_FALSE(fs::exists(ObjectFile(garden)));
    EXPECT_TRUE(second.Take(garden));
    EXPECT_TRUE(fs::exists(ObjectFile(garden)));
    EXPECT_FALSE(first.Take(garden));
    second.Release();
    other.Release();
    EXPECT_FALSE(fs::exists(ObjectFile(pond)));

    // A holder that dies lets go; the name it leaves is taken over.
    const pid_t child = fork();
    if (child == 0) {
        platform::InstanceLock held;
        _exit(held.Take(garden) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(ObjectFile(garden)));
    EXPECT_TRUE(first.Take(garden));
    first.Release();
    EXPECT_FALSE(fs::exists(ObjectFile(garden)));

    // Names the registry takes for one game share its lock.
    EXPECT_EQ(platform::InstanceLock::NameForGame("Garden"), "garden_unique");
    EXPECT_EQ(platform::InstanceLock::NameForGame("GARDEN"), "garden_unique");
    EXPECT_EQ(platform::InstanceLock::NameForGame("R\xc4vB 2"), "r\xc4vb 2_unique");
    // A name cannot lead the object out of the namespace's top.
    EXPECT_EQ(platform::InstanceLock::ObjectNameFor("../x/y_unique"), "/.._x_y_unique");
}

// What else is at the lock's name cannot hold the lock: the refusal says
// what is there, and a lock held elsewhere says nothing.
TEST(InstanceLock, SomethingElseAtTheNameIsNamed) {
    const std::string name = TestGameName("Squat" + std::to_string(getpid())) + "_unique";
    const fs::path file = ObjectFile(name);
    platform::InstanceLock lock;
    fs::create_directory(file);
    EXPECT_FALSE(lock.Take(name));
    EXPECT_EQ(lock.GetProblem(), file.string() + " is a folder, not the game's lock");
    fs::remove(file);
    fs::create_symlink("/nonexistent", file);
    EXPECT_FALSE(lock.Take(name));
    EXPECT_NE(lock.GetProblem().find(file.string() + " is a link"), std::string::npos) << lock.GetProblem();
    fs::remove(file);

    platform::InstanceLock holder;
    ASSERT_TRUE(holder.Take(name));
    EXPECT_FALSE(lock.Take(name));
    EXPECT_EQ(lock.GetProblem(), "");
    holder.Release();
    EXPECT_TRUE(lock.Take(name));
    lock.Release();
}

}  // namespace
