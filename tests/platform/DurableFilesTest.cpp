// Replacing files whole: by way of a file of this process's own beside the
// target, never through a link or over what others put in the folder.
#include "platform/DurableFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool IsLink(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

bool IsRegular(const fs::path& path) { return fs::is_regular_file(fs::symlink_status(path)); }

// Whether this thread is kept out of a folder without write permission.
bool PermissionsAreEnforced(const TempDir& tmp) {
    const fs::path probe = tmp.path() / "probe";
    fs::create_directory(probe);
    fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
    const bool enforced = !platform::WriteFileReplacing((probe / "x").string(), "x");
    fs::permissions(probe, fs::perms::owner_all);
    fs::remove_all(probe);
    return enforced;
}

// Runs body on a thread of its own that folder permissions bind: the
// superuser's thread first gives up its power to pass over them (the
// capabilities are the thread's own, so the rest of the program keeps
// them). False, with body not run, when permissions still do not bind.
bool RunBoundByPermissions(const TempDir& tmp, const std::function<void()>& body) {
    bool enforced = false;
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            ::syscall(SYS_capset, &header, data);
        }
        enforced = PermissionsAreEnforced(tmp);
        if (enforced)
            body();
    }).join();
    return enforced;
}

// Names beside targets get the marks given, in turn, for the life of the
// object; the last one repeats.
class MarksInTurn {
public:
    explicit MarksInTurn(std::vector<std::string> marks) {
        platform::SetUniqueMarkSource([marks = std::move(marks), next = std::size_t{0}]() mutable {
            return marks[std::min(next++, marks.size() - 1)];
        });
    }
    ~MarksInTurn() { platform::SetUniqueMarkSource(nullptr); }
    MarksInTurn(const MarksInTurn&) = delete;
    MarksInTurn& operator=(const MarksInTurn&) = delete;
};

}  // namespace

TEST(DurableFiles, ReplacingWritesTheWholeFileAndLeavesNothingElse) {
    TempDir tmp;
    const std::string target = tmp / "store.txt";
    ASSERT_TRUE(platform::WriteFileReplacing(target, "first"));
    EXPECT_EQ(tmp.Read("store.txt"), "first");

    // The new file takes the old one's permissions.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(platform::WriteFileReplacing(target, std::string(100000, 'x')));
    EXPECT_EQ(tmp.Read("store.txt"), std::string(100000, 'x'));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(SortedNames(tmp.path()), std::vector<std::string>{"store.txt"});

    // A link at the target is replaced by the file; what it led to stays.
    tmp.Write("elsewhere", "not mine");
    fs::create_symlink(tmp / "elsewhere", tmp / "linked.txt");
    ASSERT_TRUE(platform::WriteFileReplacing(tmp / "linked.txt", "new"));
    EXPECT_TRUE(IsRegular(tmp.path() / "linked.txt"));
    EXPECT_EQ(tmp.Read("linked.txt"), "new");
    EXPECT_EQ(tmp.Read("elsewhere"), "not mine");
    EXPECT_EQ(SortedNames(tmp.path()), (std::vector<std::string>{"elsewhere", "linked.txt", "store.txt"}));

    // A path without a folder is in the current one.
    const fs::path previous = fs::current_path();
    fs::current_path(tmp.path());
    EXPECT_TRUE(platform::WriteFileReplacing("here.txt", "here"));
    fs::current_path(previous);
    EXPECT_EQ(tmp.Read("here.txt"), "here");
}

TEST(DurableFiles, FailuresLeaveTheTargetAsItWas) {
    TempDir tmp;
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> arrange;
        const char* target;  // in the case's folder
    };
    const std::vector<Case> cases = {
        {"folder missing", [](const fs::path&) {}, "missing/out"},
        {"target is a folder", [](const fs::path& folder) { fs::create_directory(folder / "out"); }, "out"},
        {"folder unwritable",
         [](const fs::path& folder) {
             std::ofstream(folder / "out") << "old";
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "out"},
    };
    tmp.Write("source", "linked");
    const bool enforced = RunBoundByPermissions(tmp, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const fs::path folder = tmp.path() / c.name;
            fs::create_directory(folder);
            c.arrange(folder);
            const std::vector<std::string> before = SortedNames(folder);
            const fs::file_type kind = fs::symlink_status(folder / c.target).type();
            EXPECT_FALSE(platform::WriteFileReplacing((folder / c.target).string(), "new"));
            EXPECT_FALSE(
                platform::WriteFileReplacing((folder / c.target).string(), "new", (folder / "fixed.tmp").string()));
            EXPECT_FALSE(platform::LinkFileReplacing(tmp / "source", (folder / c.target).string()));
            fs::permissions(folder, fs::perms::owner_all);
            EXPECT_EQ(SortedNames(folder), before);
            EXPECT_EQ(fs::symlink_status(folder / c.target).type(), kind);
            if (kind == fs::file_type::regular)
                EXPECT_EQ(tmp.Read(std::string(c.name) + "/" + c.target), "old");
        }
    });
    if (!enforced)
        GTEST_SKIP() << "folder permissions do not bind this process, even without its capabilities";
}

// The rename is only kept after a power cut once the folder is flushed: a
// folder that cannot be opened to be flushed (written, never read) makes
// the replacing fail, though the new content is in place.
TEST(DurableFiles, AFolderThatCannotBeFlushedIsAFailure) {
    TempDir tmp;
    tmp.Write("w/target", "old");
    tmp.Write("source", "linked");
    const fs::path folder = tmp.path() / "w";
    const bool enforced = RunBoundByPermissions(tmp, [&] {
        fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
        EXPECT_FALSE(platform::WriteFileReplacing((folder / "target").string(), "new"));
        EXPECT_FALSE(platform::LinkFileReplacing(tmp / "source", (folder / "linked").string()));
        fs::permissions(folder, fs::perms::owner_all);
    });
    if (!enforced)
        GTEST_SKIP() << "folder permissions do not bind this process, even without its capabilities";
    EXPECT_EQ(tmp.Read("w/target"), "new");
    EXPECT_EQ(tmp.Read("w/linked"), "linked");
    EXPECT_EQ(SortedNames(folder), (std::vector<std::string>{"linked", "target"}));
}

// A device or a pipe named as the target takes the bytes as they come (a
// tool's output sent to standard output or /dev/null); it is never replaced
// by a file, and a device that refuses them is a failure.
TEST(DurableFiles, DevicesAndPipesTakeTheBytesDirectly) {
    EXPECT_TRUE(platform::WriteFileReplacing("/dev/null", "new"));
    EXPECT_EQ(fs::status("/dev/null").type(), fs::file_type::character);
    EXPECT_FALSE(platform::WriteFileReplacing("/dev/full", "new"));

    TempDir tmp;
    const std::string pipe = tmp / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(platform::WriteFileReplacing(pipe, "new"));
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    ::close(reader);
    EXPECT_EQ(std::string(got), "new");
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
    // Formats that name their temporary file, and links, replace files only.
    EXPECT_FALSE(platform::WriteFileReplacing(pipe, "new", tmp / "fixed.tmp"));
    tmp.Write("source", "linked");
    EXPECT_FALSE(platform::LinkFileReplacing(tmp / "source", pipe));
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
    EXPECT_FALSE(tmp.Exists("fixed.tmp"));
}

TEST(DurableFiles, FixedTemporaryNameIsNeverWrittenThrough) {
    TempDir tmp;
    tmp.Write("outside", "keep");
    tmp.Write("w/target", "old");
    const std::string target = tmp / "w/target";
    const std::string temporary = tmp / "w/target.tmp";

    // A link there is taken away, not followed, and the write goes on.
    fs::create_symlink(tmp / "outside", temporary);
    ASSERT_TRUE(platform::WriteFileReplacing(target, "new", temporary));
    EXPECT_EQ(tmp.Read("w/target"), "new");
    EXPECT_EQ(tmp.Read("outside"), "keep");
    EXPECT_EQ(SortedNames(tmp.path() / "w"), std::vector<std::string>{"target"});

    // So is a dangling link, and a file left from an earlier write, even
    // one that is another name of a file elsewhere.
    fs::create_symlink(tmp / "nowhere", temporary);
    ASSERT_TRUE(platform::WriteFileReplacing(target, "newer", temporary));
    fs::create_hard_link(tmp / "outside", temporary);
    ASSERT_TRUE(platform::WriteFileReplacing(target, "newest", temporary));
    EXPECT_EQ(tmp.Read("w/target"), "newest");
    EXPECT_EQ(tmp.Read("outside"), "keep");
    EXPECT_EQ(SortedNames(tmp.path() / "w"), std::vector<std::string>{"target"});

    // A folder there is left alone and nothing is written.
    fs::create_directory(temporary);
    tmp.Write("w/target.tmp/inside", "x");
    EXPECT_FALSE(platform::WriteFileReplacing(target, "lost", temporary));
    EXPECT_EQ(tmp.Read("w/target"), "newest");
    EXPECT_EQ(tmp.Read("w/target.tmp/inside"), "x");
}

TEST(DurableFiles, ReplacementFileIsMadeUniqueAndGoesUnlessPutInPlace) {
    TempDir tmp;
    tmp.Write("a.s16", "old");
    const std::string target = tmp / "a.s16";
    {
        platform::ReplacementFile first = platform::ReplacementFile::Beside(target, ".tmp.s16");
        platform::ReplacementFile second = platform::ReplacementFile::Beside(target, ".tmp.s16");
        ASSERT_TRUE(first.IsMade());
        ASSERT_TRUE(second.IsMade());
        EXPECT_NE(first.GetPath(), second.GetPath());
        for (const std::string& path : {first.GetPath(), second.GetPath()}) {
            EXPECT_EQ(fs::path(path).parent_path(), tmp.path()) << path;
            EXPECT_TRUE(path.ends_with(".tmp.s16")) << path;
        }
        // Written, closed and opened again by name, as a converter does.
        EXPECT_TRUE(first.Write("partly"));
        EXPECT_TRUE(first.Close());
        EXPECT_EQ(tmp.Read(fs::path(first.GetPath()).filename().string()), "partly");
        EXPECT_FALSE(first.Write("after closing"));
    }
    EXPECT_EQ(SortedNames(tmp.path()), std::vector<std::string>{"a.s16"});
    EXPECT_EQ(tmp.Read("a.s16"), "old");

    platform::ReplacementFile file = platform::ReplacementFile::Beside(target);
    const std::string made = file.GetPath();
    ASSERT_TRUE(file.Write("new"));
    platform::ReplacementFile moved = std::move(file);
    EXPECT_FALSE(file.IsMade());
    ASSERT_TRUE(moved.Replace());
    EXPECT_FALSE(moved.IsMade());
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(tmp.Read("a.s16"), "new");
}

// A unique name that someone else took meanwhile (a link, dangling or not,
// or a file of theirs) is never written through, truncated or renamed: the
// next name is tried, and when every try clashes nothing is made.
TEST(DurableFiles, AUniqueNameFoundTakenIsPassedOver) {
    TempDir tmp;
    tmp.Write("outside", "theirs");
    tmp.Write("a.s16", "old");
    const std::string target = tmp / "a.s16";
    fs::create_symlink(tmp / "nowhere", tmp / ".a.s16.one.tmp.s16");
    fs::create_symlink(tmp / "outside", tmp / ".a.s16.two.tmp.s16");
    tmp.Write(".a.s16.three.tmp.s16", "left by another");
    const std::vector<std::string> planted = SortedNames(tmp.path());
    {
        const MarksInTurn marks({"one", "two", "three", "four"});
        platform::ReplacementFile file = platform::ReplacementFile::Beside(target, ".tmp.s16");
        ASSERT_TRUE(file.IsMade());
        EXPECT_EQ(file.GetPath(), tmp / ".a.s16.four.tmp.s16");
        ASSERT_TRUE(file.Write("new"));
        ASSERT_TRUE(file.Replace());
    }
    EXPECT_EQ(tmp.Read("a.s16"), "new");
    EXPECT_EQ(SortedNames(tmp.path()), planted);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / "nowhere")));
    EXPECT_EQ(tmp.Read("outside"), "theirs");
    EXPECT_EQ(tmp.Read(".a.s16.three.tmp.s16"), "left by another");

    // Linking goes by the same names.
    tmp.Write("b", "linked");
    tmp.Write(".a.s16.one.tmp", "left by another");
    {
        const MarksInTurn marks({"one", "five"});
        ASSERT_TRUE(platform::LinkFileReplacing(tmp / "b", target));
    }
    EXPECT_EQ(tmp.Read("a.s16"), "linked");
    EXPECT_EQ(tmp.Read(".a.s16.one.tmp"), "left by another");

    // Every name tried is taken.
    const std::vector<std::string> before = SortedNames(tmp.path());
    {
        const MarksInTurn marks({"one"});
        EXPECT_FALSE(platform::ReplacementFile::Beside(target, ".tmp.s16").IsMade());
        EXPECT_FALSE(platform::WriteFileReplacing(target, "lost"));
        EXPECT_FALSE(platform::LinkFileReplacing(tmp / "outside", target));
    }
    EXPECT_EQ(tmp.Read("a.s16"), "linked");
    EXPECT_EQ(tmp.Read(".a.s16.one.tmp"), "left by another");
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path() / "nowhere")));
    EXPECT_EQ(SortedNames(tmp.path()), before);
}

TEST(DurableFiles, LinkReplacingGivesTheTargetTheFile) {
    TempDir tmp;
    tmp.Write("main", "archive");
    tmp.Write("main.bak", "older");
    ASSERT_TRUE(platform::LinkFileReplacing(tmp / "main", tmp / "main.bak"));
    EXPECT_EQ(tmp.Read("main.bak"), "archive");
    // Again, now that both names are of one file.
    ASSERT_TRUE(platform::LinkFileReplacing(tmp / "main", tmp / "main.bak"));
    EXPECT_EQ(SortedNames(tmp.path()), (std::vector<std::string>{"main", "main.bak"}));
    EXPECT_FALSE(platform::LinkFileReplacing(tmp / "absent", tmp / "main.bak"));
    EXPECT_EQ(tmp.Read("main.bak"), "archive");
}
