/*
 * Exercises RegistryStore against real files: values are written through a store, then checked
 * both by reading them back and by comparing the exact bytes on disk. Apart from the last test,
 * which works on environment variables, the tests run in a temporary folder, so a store file
 * starts out absent unless the test writes one first. The early tests fix the text format and how
 * hand edits are treated; the later ones cover the kept copy, refused writes, links in the folder
 * and several processes writing one file. Reads report failure by their return value and must
 * leave the caller's variable untouched, so variables are preset to a recognisable value.
 */
#include "platform/RegistryStore.h"
#include "platform/PathStatus.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <optional>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using platform::RegistryStore;

namespace {
// File comparisons below depend on this exact spelling, because a section header keeps the case it
// was written with even though lookups ignore case.
const std::string kKey = "Software\\Quenlore Technology\\Test";
}

TEST(RegistryStore, TextsRoundTripAndAreStoredEscapedOnOneLine) {
    TempDir tmp;
    RegistryStore store(tmp / "user.reg");
    // The last entry holds 11 visible or control bytes, and its length of 12 takes in the
    // literal's closing zero as well, so a zero byte inside a text must survive too. The "\\n"
    // entry is a backslash followed by the letter n, which must not come back as a line break.
    const std::string cases[] = {
        "",
        "plain",
        "back\\slash",
        "a \"quoted\" word",
        "two\nlines\n",
        "\\n is not a line break",
        "trailing backslash\\",
        " spaces around = and ] ",
        std::string(1000, 'x') + "end",
        std::string("\xe9t\xe9 \x01 bytes", 12),
    };
    // Each pass overwrites the same value, so the file also shows whether the previous text was
    // fully replaced.
    for (const std::string& text : cases) {
        ASSERT_TRUE(store.WriteString(kKey, "Value", text)) << text;
        // Preset to a non-empty text so that the empty case proves the read really assigned an
        // empty string.
        std::string back = "unchanged";
        ASSERT_TRUE(store.ReadString(kKey, "Value", back)) << text;
        EXPECT_EQ(back, text);
        // One section line and one value line, whatever the text holds.
        std::string file = tmp.Read("user.reg");
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2) << file;
    }

    store.WriteString(kKey, "Esc \"name\"", "a\\b\"c\nd");
    // Without the C++ escaping, the expected line is "Esc \"name\""=sz:a\\b\"c\nd, where \n is two
    // characters. Names are escaped like values, and only the real line break at the end closes
    // the line.
    EXPECT_NE(tmp.Read("user.reg").find("\"Esc \\\"name\\\"\"=sz:a\\\\b\\\"c\\nd\n"), std::string::npos)
        << tmp.Read("user.reg");
    std::string back;
    EXPECT_TRUE(store.ReadString(kKey, "Esc \"name\"", back));
    EXPECT_EQ(back, "a\\b\"c\nd");
}

TEST(RegistryStore, FileLayoutOfNumbersAndSections) {
    TempDir tmp;
    RegistryStore store(tmp / "machine.reg");
    ASSERT_TRUE(store.WriteDword(kKey, "Display Type", 15));
    ASSERT_TRUE(store.WriteString("Software\\Quenlore Technology\\Other\\", "Main Directory", "/games/x/"));
    // Written after the second section exists, yet it must land in the first one, behind the value
    // already there. The trailing backslash of the other key is dropped in its header.
    ASSERT_TRUE(store.WriteDword(kKey, "Big", 0xFFFFFFFFu));
    EXPECT_EQ(tmp.Read("machine.reg"),
              "[Software\\Quenlore Technology\\Test]\n"
              "\"Display Type\"=dword:0000000f\n"
              "\"Big\"=dword:ffffffff\n"
              "\n"
              "[Software\\Quenlore Technology\\Other]\n"
              "\"Main Directory\"=sz:/games/x/\n");
    std::uint32_t n = 0;
    EXPECT_TRUE(store.ReadDword(kKey, "Big", n));
    EXPECT_EQ(n, 0xFFFFFFFFu);
}

// Lines that do not parse make a value missing but must not spoil their neighbours, and they have
// to survive later writes byte for byte.
TEST(RegistryStore, ReadsHandWrittenStoreAndKeepsWhatItCannotParse) {
    TempDir tmp;
    const std::string original =
        "; written by hand\n"
        "stray line before any section\n"
        "[Software\\Quenlore Technology\\Test]\n"
        "\"Upper\"=dword:0000002A\n"
        "\"Short\"=dword:7\n"
        "\"TooLong\"=dword:123456789\n"
        "\"NotHex\"=dword:12g4\n"
        "\"BadEscape\"=sz:C:\\games\n"
        "\"NoType\"=hello\n"
        "\"Unclosed=sz:x\n"
        "garbage = 1\n"
        "\"Kept\"=sz:old\n"
        "\n"
        "[Software\\Quenlore Technology\\Else]\n"
        "\"Kept\"=sz:other section\n";
    tmp.Write("user.reg", original);
    RegistryStore store(tmp / "user.reg");

    struct Expect {
        const char* name;
        std::optional<std::uint32_t> number;
    };
    // Hex digits may be of either case and fewer than eight: 2A gives 42 and 7 gives 7. Nine
    // digits or a letter beyond f make the value missing, as does a text value, and names match
    // without regard to case.
    const Expect numbers[] = {
        {"Upper", 42u},           {"upper", 42u},         {"Short", 7u}, {"TooLong", std::nullopt},
        {"NotHex", std::nullopt}, {"Kept", std::nullopt},
    };
    for (const Expect& e : numbers) {
        std::uint32_t n = 99;
        EXPECT_EQ(store.ReadDword(kKey, e.name, n), e.number.has_value()) << e.name;
        // A failed read must leave the preset 99 in place.
        EXPECT_EQ(n, e.number.value_or(99)) << e.name;
    }
    std::string text = "default";
    // The file holds C:\games with a single backslash, and \g is not an escape the store accepts,
    // so the whole value is refused rather than read in part.
    EXPECT_FALSE(store.ReadString(kKey, "BadEscape", text));
    EXPECT_FALSE(store.ReadString(kKey, "NoType", text));
    EXPECT_EQ(text, "default");
    // Key and name differ in case from the file, and the key ends in a backslash; it still finds
    // the same section.
    EXPECT_TRUE(store.ReadString("SOFTWARE\\quenlore technology\\test\\", "KEPT", text));
    EXPECT_EQ(text, "old");

    // A rewrite changes only the value written; every other line stays.
    ASSERT_TRUE(store.WriteString(kKey, "Kept", "new"));
    std::string expected = original;
    // 13 is the length of "Kept"=sz:old with its quotes. Only the value in the first section may
    // change; the one of the same name in the other section stays.
    expected.replace(expected.find("\"Kept\"=sz:old"), 13, "\"Kept\"=sz:new");
    EXPECT_EQ(tmp.Read("user.reg"), expected);

    // A new value joins its section ahead of the blank line that ends it.
    ASSERT_TRUE(store.WriteDword(kKey, "Added", 1));
    // The search finds the line break ending the last value line, and adding 1 steps past it, so
    // the new line goes in before the blank line.
    expected.insert(expected.find("\n\n[Software") + 1, "\"Added\"=dword:00000001\n");
    EXPECT_EQ(tmp.Read("user.reg"), expected);
}

TEST(RegistryStore, ValueOfTheOtherTypeIsMissingAndWritingReplacesIt) {
    TempDir tmp;
    RegistryStore store(tmp / "user.reg");
    // The text looks like a number, but the stored type decides, so it is not converted when read
    // as one.
    ASSERT_TRUE(store.WriteString(kKey, "Mixed", "5"));
    std::uint32_t n = 3;
    EXPECT_FALSE(store.ReadDword(kKey, "Mixed", n));
    EXPECT_EQ(n, 3u);
    ASSERT_TRUE(store.WriteDword(kKey, "Mixed", 5));
    std::string s = "d";
    EXPECT_FALSE(store.ReadString(kKey, "Mixed", s));
    EXPECT_TRUE(store.ReadDword(kKey, "Mixed", n));
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(tmp.Read("user.reg"), "[" + kKey + "]\n\"Mixed\"=dword:00000005\n");
}

TEST(RegistryStore, DuplicateValuesCollapseIntoTheOneWritten) {
    TempDir tmp;
    // The value occurs three times: twice in one section under different case, and once more, as a
    // number, in a repeated section of the same key.
    tmp.Write("user.reg", "[" + kKey + "]\n\"A\"=sz:first\n\"a\"=sz:second\n[" + kKey + "]\n\"A\"=dword:1\n");
    RegistryStore store(tmp / "user.reg");
    std::string s;
    ASSERT_TRUE(store.ReadString(kKey, "A", s));
    // The first occurrence wins on reading, so the write must also remove the later ones or they
    // could resurface. The repeated header stays, now empty.
    EXPECT_EQ(s, "first");
    ASSERT_TRUE(store.WriteString(kKey, "A", "only"));
    EXPECT_EQ(tmp.Read("user.reg"), "[" + kKey + "]\n\"A\"=sz:only\n[" + kKey + "]\n");
}

// Reads of a store whose file is settled are answered from a kept copy; any
// change to the file, by hand, by a write or by removing it, is seen at once.
TEST(RegistryStore, KeptReadsFollowEveryChangeToTheFile) {
    TempDir tmp;
    const std::string path = tmp / "machine.reg";
    // Polls for at most 300 waits of 10 ms, about 3 seconds, and stops early once the stamp is
    // settled or cannot be taken.
    auto settle = [&path] {
        platform::FileStamp stamp;
        for (int wait = 0; wait < 300 && platform::GetFileStamp(path, stamp) && !stamp.settled; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    // The callers pass eight digits, so the file size stays the same and cannot give a change
    // away.
    auto numberIn = [&path](const char* digits) { return "[" + kKey + "]\n\"N\"=dword:" + std::string(digits) + "\n"; };
    RegistryStore store(path);
    auto read = [&store]() -> std::optional<std::uint32_t> {
        std::uint32_t n = 0;
        if (!store.ReadDword(kKey, "N", n))
            return std::nullopt;
        return n;
    };

    tmp.Write("machine.reg", numberIn("00000001"));
    settle();
    EXPECT_EQ(read(), 1u);
    // The second read of an unchanged, settled file is the one that can come from the kept copy.
    EXPECT_EQ(read(), 1u);
    // Rewritten in place to the same length.
    tmp.Write("machine.reg", numberIn("00000002"));
    EXPECT_EQ(read(), 2u);
    settle();
    EXPECT_EQ(read(), 2u);
    // Replaced by a write through another store of the same file.
    RegistryStore other(path);
    ASSERT_TRUE(other.WriteDword(kKey, "N", 3));
    EXPECT_EQ(read(), 3u);
    settle();
    EXPECT_EQ(read(), 3u);
    std::filesystem::remove(path);
    EXPECT_EQ(read(), std::nullopt);
}

TEST(RegistryStore, FailuresLeaveTheStoreAlone) {
    TempDir tmp;
    // The store folder cannot be made: a file is in the way.
    tmp.Write("blocker", "x");
    RegistryStore blocked(tmp / "blocker/sub/user.reg");
    EXPECT_FALSE(blocked.WriteDword(kKey, "A", 1));
    std::uint32_t n = 0;
    EXPECT_FALSE(blocked.ReadDword(kKey, "A", n));

    // A store that cannot be read is never replaced by an empty one.
    std::filesystem::create_directory(tmp.path() / "user.reg");
    // A folder stands where the store file should be, so reading it fails for a reason other than
    // the file being absent.
    RegistryStore unreadable(tmp / "user.reg");
    EXPECT_FALSE(unreadable.WriteDword(kKey, "A", 1));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "user.reg"));

    // A key path is one line.
    RegistryStore store(tmp / "machine.reg");
    // A line break in the key would split the section header into two lines, so the write is
    // refused before a store file is made.
    EXPECT_FALSE(store.WriteDword("Software\nEvil", "A", 1));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "machine.reg"));

    // No temporary files are left behind.
    ASSERT_TRUE(store.WriteDword(kKey, "A", 1));
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(tmp.path()))
        names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before comparing.
    // user.reg.lock is expected although that write failed, which shows the lock file is made
    // before the store proves unreadable.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"blocker", "machine.reg", "machine.reg.lock", "user.reg", "user.reg.lock"}));
}

// Links that someone put in the store's folder, under names a rewrite might
// have used, are never written through and stay as they were.
TEST(RegistryStore, RewritesLeaveLinksInTheFolderAlone) {
    TempDir tmp;
    tmp.Write("outside", "keep");
    const std::vector<std::string> planted = {"user.reg.tmp", ".user.reg.tmp", "user.reg.XXXXXX", "user.reg.new"};
    for (const std::string& name : planted)
        std::filesystem::create_symlink(tmp / "outside", tmp / name);
    RegistryStore store(tmp / "user.reg");
    // Repeated rewrites give a temporary name many chances to collide with a planted link; the
    // last value written is 19.
    for (std::uint32_t value = 0; value < 20; ++value)
        ASSERT_TRUE(store.WriteDword(kKey, "A", value));
    std::uint32_t back = 0;
    EXPECT_TRUE(store.ReadDword(kKey, "A", back));
    EXPECT_EQ(back, 19u);
    EXPECT_EQ(tmp.Read("outside"), "keep");
    // symlink_status does not follow links, so this proves the store itself is a plain file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(tmp / "user.reg")));
    for (const std::string& name : planted)
        EXPECT_EQ(std::filesystem::read_symlink(tmp / name), tmp.path() / "outside") << name;
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(tmp.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".user.reg.tmp", "outside", "user.reg", "user.reg.XXXXXX",
                                               "user.reg.lock", "user.reg.new", "user.reg.tmp"}));
}

// A link at a store's lock file name, dangling or leading to a file, is
// never followed: the write is refused and nothing is made or changed where
// the link leads.
TEST(RegistryStore, ALinkAtTheLockFileNameIsNeverFollowed) {
    namespace fs = std::filesystem;
    for (const std::string store : {"machine.reg", "user.reg"}) {
        for (const bool dangling : {true, false}) {
            SCOPED_TRACE(store + (dangling ? ", dangling link" : ", link to a file"));
            TempDir tmp;
            if (!dangling)
                tmp.Write("target", "keep");
            fs::create_symlink(tmp / "target", tmp / (store + ".lock"));
            RegistryStore registry(tmp / store);
            EXPECT_FALSE(registry.WriteDword(kKey, "A", 1));
            // exists follows the link, so in the dangling case this shows that no file was created
            // at its target.
            EXPECT_EQ(fs::exists(tmp.path() / "target"), !dangling);
            if (!dangling) {
                EXPECT_EQ(tmp.Read("target"), "keep");
            }
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tmp / (store + ".lock"))));
            EXPECT_FALSE(fs::exists(tmp.path() / store));
        }
    }
}

TEST(RegistryStore, ProcessesWritingSideBySideLoseNothing) {
    TempDir tmp;
    const std::string path = tmp / "user.reg";
    const int kWriters = 4, kValues = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        // Each child opens its own store after the fork, so the writers share nothing but the file
        // and its lock.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            RegistryStore store(path);
            // The write comes before "&& ok" in the loop, so one failure does not skip the
            // remaining writes. The child then leaves through _exit, which runs no destructors, so
            // its copy of the temporary folder object cannot act on the folder the others still
            // use.
            bool ok = true;
            for (int i = 0; i < kValues; ++i)
                ok = store.WriteDword(kKey, "w" + std::to_string(w) + "_" + std::to_string(i),
                                      static_cast<std::uint32_t>(w * 1000 + i)) &&
                     ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryStore store(path);
    // All 160 values must be there. Each number names its writer and index, so writer 3 at index
    // 39 stored 3039 and a mix-up would show.
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i) {
            std::uint32_t n = 0;
            ASSERT_TRUE(store.ReadDword(kKey, "w" + std::to_string(w) + "_" + std::to_string(i), n));
            EXPECT_EQ(n, static_cast<std::uint32_t>(w * 1000 + i));
        }
}

TEST(RegistryStore, FolderComesFromTheEnvironment) {
    // Restores one variable when the test ends. An empty optional means it was unset, which
    // differs from set but empty, and the text is copied because a later setenv may invalidate the
    // pointer from getenv.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
        explicit Saved(const char* n) : name(n) {
            if (const char* v = std::getenv(n))
                value = v;
        }
        ~Saved() {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    } reg("OMB_REGISTRY_DIR"), xdg("XDG_CONFIG_HOME"), home("HOME");

    struct Case {
        const char* reg;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A null entry unsets the variable. The store's own variable wins and is used as it stands,
    // but counts as unset when empty; a relative XDG_CONFIG_HOME is passed over in favour of
    // .config under HOME.
    const Case cases[] = {
        {"/r", "/x", "/h", "/r"},
        {nullptr, "/x", "/h", "/x/ombrelian"},
        {"", "/x", "/h", "/x/ombrelian"},
        {nullptr, "relative", "/h", "/h/.config/ombrelian"},
        {nullptr, nullptr, "/h", "/h/.config/ombrelian"},
    };
    auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
    for (const Case& c : cases) {
        set("OMB_REGISTRY_DIR", c.reg);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(platform::RegistryStoreDirectory(), c.expected);
    }
}
