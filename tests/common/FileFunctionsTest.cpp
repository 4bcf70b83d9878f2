/*
 * Exercises the file helpers against real folders: name lookup that ignores case, wildcards,
 * sorted listings, tree deletion, time checks and the search for body part files. Most tests build
 * a small tree in a TempDir and run a table of cases over it. Where the table holds changes, its
 * rows build on each other, so their order is part of the test. Several tests also go through
 * process-wide objects, the directory table, the catalogue, the error handler and the flight
 * recorder, and put these back before they end. The trees hold names that differ only in case, so
 * the tests need a case-sensitive file system.
 */
#include "common/DirectoryScanner.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/FlightRecorder.h"
#include "platform/PathStatus.h"

#include "support/TempDir.h"
#include "FilesTestCatalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using Names = std::vector<std::string>;

// Each row goes through every form of the lookup, so that the forms cannot drift apart: the plain
// resolve, the existence check, the resolve that also reports existence, and the two that hand out
// a stamp.
TEST(FileFunctions, CaseInsensitiveFallback) {
    TempDir tmp;
    tmp.Write("Images/foo.c16", "");
    tmp.Write("Images/Bar.C16", "Bar");
    tmp.Write("Images/bar.c16", "bar!");
    tmp.Write("Images/BAZ.s16", "");
    tmp.Write("Images/baz.S16", "");
    const std::string d = tmp.dir();
    struct Case {
        std::string asked;
        std::string found;
        bool exists;
    };
    // Byte order puts capitals first: "BAR.c16" has no exact match, and of its variants "Bar.C16"
    // beats "bar.c16" because 'B' (0x42) is below 'b' (0x62).
    const Case cases[] = {
        {"Images/foo.c16", "Images/foo.c16", true},  // exact
        {"Images/foo.C16", "Images/foo.c16", true},  // a script's upper-case extension
        {"images/FOO.c16", "Images/foo.c16", true},  // folders too
        {"Images/bar.c16", "Images/bar.c16", true},  // the exact name wins over a variant
        {"Images/BAR.c16", "Images/Bar.C16", true},  // else the first variant in byte order
        {"Images/baz.s16", "Images/BAZ.s16", true},
        {"Images/none.c16", "Images/none.c16", false},  // nothing: kept as asked
        {"IMAGES/New.txt", "Images/New.txt", false},    // a new file keeps its case in the found folder
        {"Missing/X/y", "Missing/X/y", false},
        {"Images/", "Images/", true},
        {"IMAGES/", "Images/", true},
        {"Images/./FOO.c16", "Images/./foo.c16", true},  // odd parts of a folder stay as written
        {"Images//FOO.c16", "Images//foo.c16", true},
        {"images/./FOO.c16", "Images/./foo.c16", true},
        {"Images/foo.c16/x", "Images/foo.c16/x", false},  // below a file
        {"Images/..", "Images/..", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveFileNameCase(d + c.asked), d + c.found) << c.asked;
        EXPECT_EQ(FileExists(d + c.asked), c.exists) << c.asked;
        // The string starts with junk so that a call that returns false without writing the path
        // shows up: for "Images/none.c16" the path must still come back as asked.
        std::string resolved = "left over";
        EXPECT_EQ(ResolveExistingFileNameCase(d + c.asked, resolved), c.exists) << c.asked;
        EXPECT_EQ(resolved, d + c.found) << c.asked;

        // The stamped forms give the same answers, and the stamp of the file
        // found (never of a folder) with the call that found it.
        platform::FileStamp found;
        // The "Images/" rows expect a hit but no stamp, so this call has to fail for a folder;
        // otherwise the expectation on stamped below would not hold.
        const bool isFile = platform::GetFileStamp(d + c.found, found);
        platform::FileStamp stamp;
        bool stamped = false;
        resolved = "left over";
        EXPECT_EQ(ResolveExistingFileNameCase(d + c.asked, resolved, stamp, stamped), c.exists) << c.asked;
        EXPECT_EQ(resolved, d + c.found) << c.asked;
        EXPECT_EQ(stamped, c.exists && isFile) << c.asked;
        if (stamped)
            EXPECT_TRUE(stamp.SameFileState(found)) << c.asked;
        // Cleared again because the call before may have left it true, and a stale true would hide
        // a call that never sets the flag.
        stamped = false;
        // "Images/foo.C16" shows the difference between the two stamped forms: the existing-file
        // form stamps the variant it finds, while this one returns the variant's name without a
        // stamp.
        EXPECT_EQ(ResolveFileNameCase(d + c.asked, stamp, stamped), d + c.found) << c.asked;
        // Only a file found as asked comes with its stamp here.
        EXPECT_EQ(stamped, isFile && c.asked == c.found) << c.asked;
        if (stamped)
            EXPECT_TRUE(stamp.SameFileState(found)) << c.asked;
    }
    EXPECT_FALSE(FileExists(""));
    std::string resolved = "left over";
    EXPECT_FALSE(ResolveExistingFileNameCase("", resolved));
    EXPECT_EQ(resolved, "");
    platform::FileStamp stamp;
    // Starts as true, so the false expected below proves that the call clears the flag itself for
    // an empty name.
    bool stamped = true;
    resolved = "left over";
    EXPECT_FALSE(ResolveExistingFileNameCase("", resolved, stamp, stamped));
    EXPECT_EQ(resolved, "");
    EXPECT_FALSE(stamped);
}

// A folder's listing is kept for the next name looked up in it while the
// folder is unchanged; every change to its names is seen by the next lookup.
TEST(FileFunctions, CaseVariantsFollowTheFoldersChanges) {
    TempDir tmp;
    tmp.Write("Images/Abc.c16", "");
    const std::filesystem::path folder = tmp.path() / "Images";
    const std::string d = tmp.dir() + "Images/";
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* found;  // for "abc.c16"
    };
    // Every step starts from the files the step before left behind. After "removed" the folder is
    // empty, so the name comes back as asked; the last step leaves "aBc.c16" and "ABc.c16"
    // together, and the capital 'A' wins.
    const Change changes[] = {
        {"renamed to another case", [&] { std::filesystem::rename(folder / "Abc.c16", folder / "ABC.c16"); },
         "ABC.c16"},
        {"removed", [&] { std::filesystem::remove(folder / "ABC.c16"); }, "abc.c16"},
        {"added in another case", [&] { tmp.Write("Images/aBc.c16", ""); }, "aBc.c16"},
        {"an earlier variant added", [&] { tmp.Write("Images/ABc.c16", ""); }, "ABc.c16"},
    };
    EXPECT_EQ(ResolveFileNameCase(d + "abc.c16"), d + "Abc.c16");
    for (const Change& change : changes) {
        // The folder unchanged for an hour (its change time still moves to
        // now: wait until the clock is past it), so that its listing is kept.
        std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The first lookup may read the folder and the second may answer from the kept listing;
        // both must agree before the change is made, so that the change meets a listing already in
        // use.
        const std::string before = ResolveFileNameCase(d + "abc.c16");
        EXPECT_EQ(ResolveFileNameCase(d + "abc.c16"), before);
        change.make();
        EXPECT_EQ(ResolveFileNameCase(d + "abc.c16"), d + change.found) << change.what;
        std::string resolved;
        // No step creates "abc.c16" itself, so getting exactly that name back means that nothing
        // was found and the call must return false. The std::string makes this a comparison of
        // text, not of pointers.
        EXPECT_EQ(ResolveExistingFileNameCase(d + "abc.c16", resolved), std::string(change.found) != "abc.c16")
            << change.what;
    }
}

// Names come and go faster than a folder's times can tell: each lookup right
// after a change, with no pause, sees it, in several folders looked up in
// turn, and after the folder itself is replaced or its path comes to name
// another folder.
TEST(FileFunctions, CaseVariantsAreSeenAsSoonAsTheyAreMade) {
    TempDir tmp;
    // Folders 0 to 2 are the ones looked up. Numbers from 3 up (kFolders + i) serve as spare
    // places where a replacement folder is built before it is moved in.
    constexpr int kFolders = 3;
    auto parent = [&](int i) { return tmp.path() / ("P" + std::to_string(i)); };
    auto folder = [&](int i) { return parent(i) / "F"; };
    auto lookup = [&](int i) {
        const std::string d = folder(i).string() + "/";
        // The folder part is spelled as on disk and so comes back unchanged, which lets the prefix
        // be cut off by its length to leave the bare file name.
        const std::string found = ResolveFileNameCase(d + "abc.c16");
        return found.substr(d.size());
    };
    auto write = [&](int i, const char* name) { tmp.Write("P" + std::to_string(i) + "/F/" + name, ""); };
    struct Change {
        const char* what;
        std::function<void(int)> make;
        const char* found;  // for "abc.c16"
    };
    // The files pile up from row to row. With "Abc.c16" and "aBc.c16" present, 'A' sorts before
    // 'a', so the first still wins; "ABC.c16" then beats "Abc.c16" at the second letter. Once
    // "Abc.c16" is renamed away, "aBc.c16" is the only variant left. Inserting or moving a row
    // changes what the later ones must find.
    const Change changes[] = {
        {"a first variant", [&](int i) { write(i, "Abc.c16"); }, "Abc.c16"},
        {"a later variant", [&](int i) { write(i, "aBc.c16"); }, "Abc.c16"},
        {"an earlier variant", [&](int i) { write(i, "ABC.c16"); }, "ABC.c16"},
        {"the earliest removed", [&](int i) { std::filesystem::remove(folder(i) / "ABC.c16"); }, "Abc.c16"},
        {"renamed away", [&](int i) { std::filesystem::rename(folder(i) / "Abc.c16", folder(i) / "x.c16"); },
         "aBc.c16"},
        {"renamed back in another case",
         [&](int i) { std::filesystem::rename(folder(i) / "x.c16", folder(i) / "ABc.c16"); }, "ABc.c16"},
        {"the exact name made", [&](int i) { write(i, "abc.c16"); }, "abc.c16"},
        {"all removed",
         [&](int i) {
             // These are all the files left by now: "Abc.c16" became "x.c16" and then "ABc.c16",
             // and "ABC.c16" was removed earlier.
             for (const char* name : {"abc.c16", "ABc.c16", "aBc.c16"})
                 std::filesystem::remove(folder(i) / name);
         },
         "abc.c16"},
        {"the folder replaced",
         [&](int i) {
             // The path stays the same while the folder behind it is a new one, so a listing
             // remembered by path alone would still describe the old, empty folder.
             std::filesystem::remove_all(folder(i));
             write(i, "ABC.c16");
         },
         "ABC.c16"},
        {"another folder moved to its place",
         [&](int i) {
             // The old folder keeps its "ABC.c16" under the name "old". An answer of "ABC.c16"
             // instead of "abC.c16" would therefore mean that the listing of the moved folder was
             // still used for this path.
             std::filesystem::rename(folder(i), parent(i) / "old");
             write(kFolders + i, "abC.c16");
             std::filesystem::rename(folder(kFolders + i), folder(i));
         },
         "abC.c16"},
        {"its parent moved away and another made",
         [&](int i) {
             // Here the looked-up folder is not touched itself; only its parent is renamed. The
             // write then makes a fresh parent and folder under the old path.
             std::filesystem::rename(parent(i), tmp.path() / ("Q" + std::to_string(i)));
             write(i, "aBC.c16");
         },
         "aBC.c16"},
    };
    // Each folder is looked up while still empty, so the first change also tests that an earlier
    // "nothing there" is not held on to.
    for (int i = 0; i < kFolders; ++i) {
        std::filesystem::create_directories(folder(i));
        EXPECT_EQ(lookup(i), "abc.c16");
    }
    // Change and lookup alternate from folder to folder, which would expose a listing of one
    // folder being used for another. The second pass repeats the lookups when no change lies
    // between them.
    for (const Change& change : changes) {
        for (int i = 0; i < kFolders; ++i) {
            change.make(i);
            EXPECT_EQ(lookup(i), change.found) << change.what << " in folder " << i;
        }
        // Once more, after every folder changed.
        for (int i = 0; i < kFolders; ++i)
            EXPECT_EQ(lookup(i), change.found) << change.what << " in folder " << i << ", again";
    }
}

// Matching covers the whole name: '?' takes exactly one character and '*' any run, even an empty
// one.
TEST(FileFunctions, WildcardMatching) {
    struct Case {
        const char* name;
        const char* pattern;
        bool ignoreCase;
        bool match;
    };
    // "a.b.skv" needs the star to run past the first dot, and "skv" fails because the dot of
    // "*.skv" must be present. The endings ".*" are looser: "*.*" matches "noext" and "foo.*"
    // matches "foo", neither of which has a dot.
    const Case cases[] = {
        {"a.skv", "*", false, true},       {"a.skv", "*.skv", false, true},     {"a.SKV", "*.skv", false, false},
        {"a.SKV", "*.skv", true, true},    {"abc", "a?c", false, true},         {"ac", "a?c", false, false},
        {"a.b.skv", "*.skv", false, true}, {"skv", "*.skv", false, false},      {"x.skvx", "*.skv", false, false},
        {"aXbXc", "a*b*c", false, true},   {"aXbX", "a*b*c", false, false},     {"noext", "*.*", false, true},
        {"foo", "foo.*", false, true},     {"foo.c16", "foo.*", false, true},   {"", "*", false, true},
        {"", "?", false, false},           {"\xe9t\xe9", "\xc9*", true, false},  // only ASCII letters fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern, c.ignoreCase), c.match) << c.name << " ~ " << c.pattern;
}

// The result is an index into the whole path, not into the file name: in "/x/a.b.c16" the last dot
// is at 6. A dot that ends or begins the file name counts too, while one in a folder's name does
// not.
TEST(FileFunctions, TheExtensionIsTakenFromTheFileNameOnly) {
    constexpr std::size_t none = std::string::npos;
    const std::pair<const char*, std::size_t> cases[] = {
        {"a.s16", 1}, {"/x/a.b.c16", 6}, {"/x/a.", 4},      {"/x/.c16", 3}, {"a", none},
        {"", none},   {"/x.d/a", none},  {"x.c16/a", none}, {"/x/", none},  {"/tmp/tmp.Ab1/Images/noext", none},
    };
    for (const auto& [path, dot] : cases)
        EXPECT_EQ(FindExtensionDot(path), dot) << path;
}

// The names include bytes above 0x7f and pairs that differ only in case, to pin down both the
// order and the choice between exact and case-ignoring matches.
TEST(FileFunctions, ListingsAreSortedByteWiseAndFilterAsAsked) {
    TempDir tmp;
    // Made in an order that is not the sorted one.
    for (const char* name : {"b.skv", "\xe9.skv", "Z.skv", "a.SKV", "_.skv", "a.skv", "B.txt"})
        tmp.Write(std::string("d/") + name, "");
    for (const char* name : {"sub2", "Sub1", ".hidden", "a folder"})
        std::filesystem::create_directories(tmp.path() / "d" / name);
    const std::string d = tmp.dir() + "d/";

    // The list is appended to, and only the new names are sorted: "kept" stays in front although
    // "B.txt" sorts before it. "\xe9.skv" comes last, so bytes are compared as unsigned values.
    Names names = {"kept"};
    EXPECT_TRUE(GetFilesInDirectory(d, names, "*"));
    EXPECT_EQ(names, (Names{"kept", "B.txt", "Z.skv", "_.skv", "a.SKV", "a.skv", "b.skv", "\xe9.skv"}));

    struct Case {
        const char* pattern;
        bool result;
        Names files;
    };
    // The result tells whether the pattern matched anything, folders included, while the list
    // receives files only; so "s*" gives true with no names. Case is ignored only when no exact
    // match exists: "*.skv" leaves out "a.SKV", but "*.TXT" still finds "B.txt".
    const Case cases[] = {
        {"*.skv", true, {"Z.skv", "_.skv", "a.skv", "b.skv", "\xe9.skv"}},  // exact matches only
        {"*.TXT", true, {"B.txt"}},                                         // none exact: any case
        {"A.SKV", true, {"a.SKV"}},                                         // one name: its first variant
        {"a.skv", true, {"a.skv"}},
        {"*.xyz", false, {}},
        {"s*", true, {}},      // only folders match
        {"SUB2/*", true, {}},  // the folder is found ignoring case; it is empty
        {"nowhere/*", false, {}},
    };
    for (const Case& c : cases) {
        Names got;
        EXPECT_EQ(GetFilesInDirectory(d, got, c.pattern), c.result) << c.pattern;
        EXPECT_EQ(got, c.files) << c.pattern;
    }

    // ".hidden" is left out, and the plain files are too. Capitals sort first here as well, so
    // "Sub1" precedes "a folder".
    Names subs;
    EXPECT_TRUE(GetSubdirectories(d, subs));
    EXPECT_EQ(subs, (Names{"Sub1", "a folder", "sub2"}));
    subs.clear();
    // Exceptions are compared with their case: "sub1" does not exclude "Sub1", whereas "a folder"
    // is dropped.
    EXPECT_TRUE(GetSubdirectoriesExcept(d, {"sub1", "a folder"}, subs));
    EXPECT_EQ(subs, (Names{"Sub1", "sub2"}));
    subs.clear();
    EXPECT_TRUE(GetSubdirectories(d + "sub2/", subs));  // only "." and ".."
    EXPECT_TRUE(subs.empty());
    EXPECT_FALSE(GetSubdirectories(d + "nowhere/", subs));

    std::vector<std::string> walked;
    // The scanner prefers exact matches too: "sub2" fits "s*" as written, so "Sub1" is not
    // returned. After the end, further calls keep giving null.
    DirectoryScanner scanner(d + "s*");
    for (const char* p = scanner.GetNextPath(); p; p = scanner.GetNextPath())
        walked.push_back(p);
    EXPECT_EQ(walked, (Names{d + "sub2"}));
    EXPECT_EQ(scanner.GetNextPath(), nullptr);

    walked.clear();
    // Unlike the listing functions above, the scanner does return "." and "..", so code that walks
    // a tree with it has to skip them or it will never finish.
    DirectoryScanner all(d + "sub2/*");
    for (const char* p = all.GetNextPath(); p; p = all.GetNextPath())
        walked.push_back(p);
    EXPECT_EQ(walked, (Names{d + "sub2/.", d + "sub2/.."}));
    DirectoryScanner none(d + "nowhere/*");
    EXPECT_EQ(none.GetNextPath(), nullptr);
}

// Covers a tree that can be removed and three paths that must be refused, each refusal with one
// error box.
TEST(FileFunctions, DeleteDirectoryTree) {
    TempDir tmp;
    // The texts have to be there before a deletion fails, because showing a message whose text is
    // missing throws Catalogue::Err instead of opening a box.
    LoadFilesTestCatalogue();
    std::vector<std::string> shown;
    // Records the title and the first line of each box; the rest holds a time line that differs
    // from run to run. The lambda refers to the local list, so it must be taken out again before
    // the test returns.
    theErrorMessageHandler().SetDialog([&](const std::string& title, const std::string& text) {
        shown.push_back(title + "|" + text.substr(0, text.find('\n')));
        return ErrorMessageHandler::Continue;
    });
    theFlightRecorder().SetCategories(0);

    tmp.Write("world/a/b/c.txt", "x");
    tmp.Write("outside/keep.txt", "keep");
    std::filesystem::create_directory_symlink(tmp.path() / "outside", tmp.path() / "world/link");
    EXPECT_TRUE(DeleteDirectoryTree(tmp.dir() + "world/"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "world"));
    EXPECT_EQ(tmp.Read("outside/keep.txt"), "keep");  // a link is removed, not followed
    EXPECT_TRUE(shown.empty());

    // The tree is already gone at this point, and a missing folder counts as a failure rather than
    // as nothing to do. The empty path and the root are refused as well.
    EXPECT_FALSE(DeleteDirectoryTree(tmp.dir() + "world"));
    EXPECT_FALSE(DeleteDirectoryTree(""));
    EXPECT_FALSE(DeleteDirectoryTree("/"));
    // The round brackets matter: they build three equal strings, one for each refused call.
    EXPECT_EQ(shown, (Names(3, "World::Delete|folder not deleted")));

    // The recorder, the handler and the catalogue outlive this test, so later tests in the same
    // process would otherwise run with these settings.
    theFlightRecorder().SetCategories(-1);
    theErrorMessageHandler().SetDialog(nullptr);
    theCatalogue().Clear();
}

// The hour runs from 1 to 24: 24:00 is valid, while 0:30 and 25:00 are not. Whether a time is set
// is a separate question: 0:30 counts as set though invalid, but 5 milliseconds alone do not.
TEST(FileFunctions, TimeChecks) {
    struct Case {
        std::uint16_t h, m, s, ms;
        bool valid, timeSet;
    };
    const Case cases[] = {
        {0, 30, 0, 0, false, true},  {24, 0, 0, 0, true, true},     {1, 0, 0, 0, true, true},
        {25, 0, 0, 0, false, true},  {12, 59, 59, 999, true, true}, {12, 60, 0, 0, false, true},
        {12, 0, 60, 0, false, true}, {12, 0, 0, 1000, false, true}, {0, 0, 0, 5, false, false},
    };
    for (const Case& c : cases) {
        SYSTEMTIME t;
        t.wHour = c.h, t.wMinute = c.m, t.wSecond = c.s, t.wMilliseconds = c.ms;
        EXPECT_EQ(IsValidTimeOfDay(t), c.valid) << c.h << ":" << c.m;
        EXPECT_EQ(IsTimeOfDaySet(t), c.timeSet) << c.h << ":" << c.m;
    }
    SYSTEMTIME date;
    EXPECT_FALSE(IsDateSet(date));
    // A day without a month is not yet a date. Once both are given it counts as set, although no
    // year was filled in.
    date.wDay = 3;
    EXPECT_FALSE(IsDateSet(date));
    date.wMonth = 1;
    EXPECT_TRUE(IsDateSet(date));
}

namespace {
// Packs four characters with the first in the lowest byte: "a04c" gives 0x63343061. The casts to
// unsigned char keep a byte above 0x7f from spreading its sign over the higher bytes. The text
// must have at least four characters.
std::uint32_t Token(const char* four) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(four[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(four[3])) << 24;
}
}  // namespace

// A token names a file by part letter, digit for genus and sex, age digit and variant letter. The
// test first builds paths from tokens, then searches for the nearest existing file, and last adds
// a world whose copy takes precedence.
TEST(FileFunctions, TokenFilesAndTheNearestBodyPart) {
    TempDir tmp;
    DirectoryTable& table = theDirectoryTable();
    table.Clear();
    table.SetDirectory(BODY_DATA_DIR, tmp.dir() + "Body Data");
    table.SetDirectory(OVERLAY_DATA_DIR, tmp.dir() + "Overlay Data");
    table.SetDirectory(WORLDS_DIR, tmp.dir() + "Worlds");
    std::filesystem::create_directories(tmp.path() / "Body Data");
    std::filesystem::create_directories(tmp.path() / "Worlds/Home/Body Data");

    // Only three characters of the extension are used, so "c16x" ends up as ".c16". Directory -1
    // gives the bare file name.
    EXPECT_EQ(BuildTokenFilePath(Token("a04c"), "c16x", -1, false), "a04c.c16");
    EXPECT_EQ(BuildTokenFilePath(Token("a04c"), "c16", -1, true), "over_a04c.c16");
    EXPECT_EQ(BuildTokenFilePath(0, "c16", -1, false), ".c16");
    EXPECT_EQ(BuildTokenFilePath(Token("a04c"), "c16", OVERLAY_DATA_DIR, true),
              tmp.dir() + "Overlay Data/over_a04c.c16");

    // Part 0 (A), genus 0, sex 1 asks for variant 2 (c), age 3: only the
    // variant 0, age 0 file of the other sex (digit 4) exists.
    tmp.Write("Body Data/A40a.att", "");
    // The exact name would be "A03c"; the search relaxes variant, age and sex until it reaches
    // "A40a".
    EXPECT_EQ(FindBodyPartToken(0, 0, 1, 3, 2, "att", BODY_DATA_DIR, false), Token("A40a"));
    // Sex 2's own digit is genus + 4 and is searched before the other sex,
    // whatever variant it has; a lower genus comes last.
    tmp.Write("Body Data/B22b.att", "");
    tmp.Write("Body Data/B61a.att", "");
    tmp.Write("Body Data/b02B.ATT", "");  // found through its case variant
    // Genus 2 and sex 2 make the digit 6, so "B62b" is wanted. "B61a" wins over "B22b", although
    // the latter has the right age and variant.
    EXPECT_EQ(FindBodyPartToken(1, 2, 2, 2, 1, "att", BODY_DATA_DIR, false), Token("B61a"));
    // Asks for "B15f". Nothing has digit 1 or 5, so genus 0 is tried and "b02B.ATT" is found. The
    // token returned uses the standard spelling "B02b", not the one on disk.
    EXPECT_EQ(FindBodyPartToken(1, 1, 1, 5, 5, "att", BODY_DATA_DIR, false), Token("B02b"));
    EXPECT_EQ(FindBodyPartToken(3, 3, 1, 3, 3, "att", BODY_DATA_DIR, false), 0u);

    // The world's copy is preferred once a world is loaded.
    table.SetWorldName("Home");
    tmp.Write("Worlds/Home/Body Data/A40a.att", "");
    EXPECT_EQ(BuildTokenFilePath(Token("A40a"), "att", BODY_DATA_DIR, false),
              tmp.dir() + "Worlds/Home/Body Data/A40a.att");
    // The world's copy lacks this file, so the path falls back to the main folder and takes the
    // spelling found there. A file in neither place, as in the next check, also gets the main
    // folder's path.
    EXPECT_EQ(BuildTokenFilePath(Token("B02b"), "att", BODY_DATA_DIR, false), tmp.dir() + "Body Data/b02B.ATT");
    EXPECT_EQ(BuildTokenFilePath(Token("C00a"), "att", BODY_DATA_DIR, false), tmp.dir() + "Body Data/C00a.att");
    // A file only the world's copy holds is found too, in any case.
    tmp.Write("Worlds/Home/Body Data/d00A.ATT", "");
    EXPECT_EQ(FindBodyPartToken(3, 0, 1, 0, 0, "att", BODY_DATA_DIR, false), Token("D00a"));
    EXPECT_EQ(FindBodyPartToken(1, 1, 1, 5, 5, "att", BODY_DATA_DIR, false), Token("B02b"));
    table.Clear();
}

// Searches keep the listings of folders that have not changed for a while;
// whatever happens to a folder's names afterwards, at once or later, the
// next search sees it.
TEST(FileFunctions, BodyPartSearchesSeeEveryChangeToAFolderTheyListedBefore) {
    TempDir tmp;
    DirectoryTable& table = theDirectoryTable();
    table.Clear();
    table.SetDirectory(BODY_DATA_DIR, tmp.dir() + "Body Data");
    const std::filesystem::path folder = tmp.path() / "Body Data";
    tmp.Write("Body Data/B00a.att", "");
    // Asks for "B02b". From farthest to nearest, the files used below are "B00a", "B01a", "B02a"
    // and "B02b", which makes each change move the answer.
    auto search = [] { return FindBodyPartToken(1, 0, 1, 2, 1, "att", BODY_DATA_DIR, false); };
    // Each change, then what the search finds after it.
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* found;
    };
    const Change changes[] = {
        {"a nearer file", [&] { tmp.Write("Body Data/B01a.att", ""); }, "B01a"},
        {"a nearer one in another case", [&] { tmp.Write("Body Data/b02B.ATT", ""); }, "B02b"},
        {"the nearest removed", [&] { std::filesystem::remove(folder / "b02B.ATT"); }, "B01a"},
        {"renamed to a nearer one", [&] { std::filesystem::rename(folder / "B01a.att", folder / "B02a.att"); }, "B02a"},
        {"all removed",
         [&] {
             // Emptying the folder also prepares the next round, which starts by writing
             // "B00a.att" anew.
             std::filesystem::remove(folder / "B02a.att");
             std::filesystem::remove(folder / "B00a.att");
         },
         nullptr},
    };
    // The first round makes its changes back to back, when the folder's times are too fresh to
    // rely on; the second lets the folder settle before each change, so that a kept listing has to
    // be noticed as out of date.
    for (bool settled : {false, true}) {
        tmp.Write("Body Data/B00a.att", "");
        EXPECT_EQ(search(), Token("B00a"));
        for (const Change& change : changes) {
            if (settled) {
                // The folder unchanged for an hour (its change time still
                // moves to now: wait until the clock is past it), so that
                // its listing is kept.
                std::filesystem::last_write_time(folder,
                                                 std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                EXPECT_EQ(search(), search());
            }
            change.make();
            // A null name stands for no match, which the search reports as 0; it must not reach
            // Token(), which reads four characters.
            EXPECT_EQ(search(), change.found ? Token(change.found) : 0u) << change.what << (settled ? ", settled" : "");
        }
    }
    table.Clear();
}

TEST(FileFunctions, BodyPartSearchesInAListingScopeAnswerAsTheFoldersWereWhenItBegan) {
    TempDir tmp;
    DirectoryTable& table = theDirectoryTable();
    table.Clear();
    table.SetDirectory(BODY_DATA_DIR, tmp.dir() + "Body Data");
    table.SetDirectory(OVERLAY_DATA_DIR, tmp.dir() + "Overlay Data");
    std::filesystem::create_directories(tmp.path() / "Overlay Data");
    tmp.Write("Body Data/A40a.att", "");
    tmp.Write("Body Data/B61a.att", "");
    tmp.Write("Body Data/b02B.ATT", "");
    tmp.Write("Overlay Data/over_C00a.c16", "");
    struct Search {
        int part, genus, sex, age, variant;
        const char* extension;
        int directory;
        bool over;
    };
    // The last two rows differ only in the final flag: the overlay folder holds "over_C00a.c16",
    // so the search finds it with the prefix and nothing without.
    const Search searches[] = {
        {0, 0, 1, 3, 2, "att", BODY_DATA_DIR, false},   {1, 2, 2, 2, 1, "att", BODY_DATA_DIR, false},
        {1, 1, 1, 5, 5, "att", BODY_DATA_DIR, false},   {3, 3, 1, 3, 3, "att", BODY_DATA_DIR, false},
        {2, 0, 1, 0, 0, "c16", OVERLAY_DATA_DIR, true}, {2, 0, 1, 0, 0, "c16", OVERLAY_DATA_DIR, false},
    };
    auto find = [](const Search& s) {
        return FindBodyPartToken(s.part, s.genus, s.sex, s.age, s.variant, s.extension, s.directory, s.over);
    };
    // The answers without a scope serve as the reference. Inside the scope the first round may
    // list the folders and the second reuses those listings; both have to give the same results.
    std::vector<std::uint32_t> outside;
    for (const Search& s : searches)
        outside.push_back(find(s));
    {
        FolderListingScope scope;
        for (int round = 0; round < 2; ++round)
            for (std::size_t i = 0; i < std::size(searches); ++i)
                EXPECT_EQ(find(searches[i]), outside[i]) << "search " << i << ", round " << round;
        // Files added meanwhile wait for the scope's end, inner scopes included.
        tmp.Write("Body Data/D00a.att", "");
        // Opened after "D00a.att" was written: if an inner scope began with fresh listings, the
        // search would find that file. The 0 shows that the outer scope's listings still apply.
        FolderListingScope inner;
        EXPECT_EQ(FindBodyPartToken(3, 3, 1, 3, 3, "att", BODY_DATA_DIR, false), 0u);
    }
    // Both scopes have ended, so the folder is read again and the search for "D33d" comes down to
    // "D00a".
    EXPECT_EQ(FindBodyPartToken(3, 3, 1, 3, 3, "att", BODY_DATA_DIR, false), Token("D00a"));
    table.Clear();
}
