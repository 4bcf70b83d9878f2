/*
 * Checks that a lock file admits one holder at a time, whether the rival is another object in this
 * process or a forked child, and that the lock is free again after Unlock or once its holder is
 * destroyed.
 */
#include "platform/FileLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(FileLock, ExcludesOtherHoldersUntilReleased) {
    TempDir tmp;
    const std::string path = tmp / "game_unique";
    platform::FileLock first(path), second(path);
    ASSERT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());  // another open of the same file, same process

    // The child tries while first still holds the lock and answers by exit code, 0 for refused.
    // Leaving by _exit runs none of the destructors copied from the parent.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        platform::FileLock other(path);
        ::_exit(other.TryLock() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.Unlock();
    EXPECT_TRUE(second.TryLock());
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(FileLock, ReleasedWhenTheHolderGoes) {
    TempDir tmp;
    const std::string path = tmp / "lock";
    {
        platform::FileLock held(path);
        platform::ScopedFileLock scope(held);
        ASSERT_TRUE(scope.Held());
    }
    platform::FileLock again(path);
    EXPECT_TRUE(again.TryLock());
    platform::FileLock nowhere(tmp / "missing/folder/lock");
    EXPECT_FALSE(nowhere.Lock());
}
