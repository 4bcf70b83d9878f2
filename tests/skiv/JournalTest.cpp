// Journal files and the machine's input stream: writing and reading back,
// appending, listings, deleting, names that must stay inside the journal
// directory, and the input commands without a stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScriptoriumTestSupport.h"

namespace {

using machine_test::RunResult;
using machine_test::RunScript;

class Journals : public scriptorium_test::WorldTest {
protected:
    static std::string Outcome(const RunResult& r) { return r.failed ? "error: " + r.error : r.output; }
    // The world's journal directory, relative to the temporary folder.
    static std::string WorldJournal(const std::string& name) { return "Worlds/TestWorld/Journal/" + name; }
};

TEST_F(Journals, WriteCloseThenReadBackLineByLine) {
    // Output goes to the file until it is closed; the reading script then
    // writes to the test's capture.
    RunResult r = RunScript("file oope 0 \"a/b:c\" 0 outs \"first line\\n42 2.5\" file oclo outs \"lost\"");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(r.output, "");
    r = RunScript(
        "file iope 0 \"a_b_c\" outs innl outs \"|\" outv inok outs \"|\" "
        "outv inni outs \"|\" outv innf outs \"|\" outv inok");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(r.output, "first line|1|42|2.500000|0");
    EXPECT_EQ(temp.Read(WorldJournal("a_b_c")), "first line\n42 2.5");

    // The main journal directory; append 1 appends, any other value empties.
    r = RunScript("file oope 1 \"log.txt\" 0 outs \"one\" file oclo file oope 1 \"log.txt\" 1 outs \"two\" file oclo");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(temp.Read("Journal/log.txt"), "onetwo");
    r = RunScript("file oope 1 \"log.txt\" 2 outs \"three\" file oflu file oclo");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(temp.Read("Journal/log.txt"), "three");
}

TEST_F(Journals, MissingFilesAndMissingStreams) {
    RunResult r = RunScript("file iope 1 \"nothing.txt\" outv inok outv inni");
    EXPECT_EQ(Outcome(r), "00");
    // A folder is no file to read, though the system would open it.
    temp.Write("Journal/folder/inner.txt", "x");
    r = RunScript("file iope 1 \"folder\" outv inok");
    EXPECT_EQ(Outcome(r), "0");

    struct Case {
        const char* script;
        int message;
    } cases[] = {
        {"outv inni", 97},
        {"outv innf", 97},
        {"outs innl", 97},
        {"outv inok", 97},
        {"file iope 1 \"x\" file iclo outv inok", 97},
        {"file oope 1 \"x.txt\" 0 file oclo file oflu", 94},
    };
    for (const Case& c : cases) {
        r = RunScript(c.script);
        EXPECT_EQ(Outcome(r), "error: " + SkivText(c.message)) << c.script;
    }
}

TEST_F(Journals, GlobListsMatchingEntriesWithTheirPaths) {
    temp.Write("Journal/b.txt", "b");
    temp.Write("Journal/a.txt", "a");
    temp.Write("Journal/c.log", "c");
    RunResult r = RunScript(
        "file glob 1 \"*.txt\" outv inni outs \"|\" outs innl outs \"|\" outs innl outs \"|\" "
        "outs innl outs \"|\" outv inok");
    ASSERT_TRUE(r.finished) << r.error;
    const std::string dir = temp.Dir("Journal");
    // The listing's last line has its line end, so the stream is still good.
    EXPECT_EQ(r.output, "2||" + dir + "a.txt|" + dir + "b.txt|1");

    // The filespec keeps its wildcards and folders.
    temp.Write("Journal/sub/d.txt", "d");
    r = RunScript("file glob 1 \"sub/?.txt\" outv inni sets va00 innl outs innl");
    EXPECT_EQ(Outcome(r), "1" + dir + "sub/d.txt");
}

TEST_F(Journals, NamesNeverReachOutsideTheJournalDirectory) {
    temp.Write("outside.txt", "keep");
    temp.Write("Journal/keep/inner.txt", "keep");
    temp.Write("Worlds/TestWorld/Journal/x", "keep");

    struct Case {
        const char* name;
        const char* writtenAs;  // inside the main journal directory; null when nothing is written
    } cases[] = {
        {"../outside.txt", ".._outside.txt"},
        {"..\\\\outside.txt", ".._outside.txt"},
        {"/tmp/evil", "_tmp_evil"},
        {"..", nullptr},
        {".", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::string quoted = std::string("\"") + c.name + "\"";
        RunResult r = RunScript("file oope 1 " + quoted + " 0 outs \"new\" file oclo");
        ASSERT_TRUE(r.finished) << c.name << ": " << r.error;
        r = RunScript("file iope 1 " + quoted + " outv inok file jdel 1 " + quoted);
        ASSERT_TRUE(r.finished) << c.name << ": " << r.error;
        if (c.writtenAs) {
            EXPECT_EQ(r.output, "1") << c.name;
            EXPECT_FALSE(temp.Exists(std::string("Journal/") + c.writtenAs)) << c.name << " was not deleted";
        } else {
            EXPECT_EQ(r.output, "0") << c.name;
        }
    }
    // Nothing outside was touched; a folder is never deleted as a file.
    RunResult r = RunScript("file jdel 1 \"keep\" file jdel 0 \"..\" file jdel 1 \"..\"");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_EQ(temp.Read("outside.txt"), "keep");
    EXPECT_EQ(temp.Read("Journal/keep/inner.txt"), "keep");
    EXPECT_EQ(temp.Read("Worlds/TestWorld/Journal/x"), "keep");
    EXPECT_FALSE(temp.Exists("tmp"));
}

// Names that could only reach outside through the file system itself: a
// link in the journal directory pointing out (or nowhere yet), a zero byte
// that would cut the name short, a name too long for the file system. None
// opens, none deletes; no link is written through.
TEST_F(Journals, LinksZeroBytesAndOverlongNamesStayInside) {
    temp.Write("outside.txt", "keep");
    temp.Write("Journal/inner.txt", "inner");
    std::filesystem::create_symlink(temp.Path() / "outside.txt", temp.Path() / "Journal" / "out.txt");
    std::filesystem::create_symlink(temp.Path() / "made.txt", temp.Path() / "Journal" / "dangling.txt");
    std::filesystem::create_directory_symlink(temp.Path(), temp.Path() / "Journal" / "up");
    std::filesystem::create_symlink(temp.Path() / "Journal" / "inner.txt", temp.Path() / "Journal" / "in.txt");

    // A script can put a zero byte into a string only with CHAR.
    const auto zeroAt = [](const std::string& text, int position) {
        return "sets va00 \"" + text + "\" char va00 " + std::to_string(position) + " 0 ";
    };
    struct Case {
        std::string setup;    // script run before each use of the name
        std::string operand;  // the name as the FILE commands fetch it
        const char* read;     // IOPE then INOK and INNL; "0" when nothing opens
    } cases[] = {
        {"", "\"out.txt\"", "0"},
        {"", "\"up\"", "0"},
        {"", "\"a/../../outside.txt\"", "1new"},  // the slashes become underscores: a file inside
        {zeroAt("..x", 3), "va00", "0"},          // ".." followed by a zero byte
        {zeroAt(".x", 2), "va00", "0"},
        {zeroAt("inner.txtx", 10), "va00", "0"},  // a zero byte would open another name
        {"", "\"" + std::string(5000, 'n') + "\"", "0"},
        {"", "\"dangling.txt\"", "0"},
        {"", "\"in.txt\"", "1inner"},  // a link that stays inside is read through, never written through
    };
    for (const Case& c : cases) {
        const std::string label = c.setup + c.operand.substr(0, 40);
        // OCLO leaves the script without an output stream, so reading back
        // is a script of its own.
        RunResult r = RunScript(c.setup + "file oope 1 " + c.operand + " 0 outs \"new\" file oclo");
        ASSERT_TRUE(r.finished) << label << ": " << r.error;
        r = RunScript(c.setup + "file iope 1 " + c.operand + " outv inok outs innl file iclo file jdel 1 " + c.operand);
        ASSERT_TRUE(r.finished) << label << ": " << r.error;
        EXPECT_EQ(r.output, c.read) << label;
        EXPECT_EQ(temp.Read("outside.txt"), "keep") << label;
        EXPECT_FALSE(temp.Exists("made.txt")) << label;
        EXPECT_TRUE(temp.Exists("Journal")) << label;
    }
    EXPECT_FALSE(temp.Exists("Journal/a_.._.._outside.txt"));
    // JDEL through the inside link removed the link, never its target.
    EXPECT_FALSE(std::filesystem::is_symlink(temp.Path() / "Journal" / "in.txt"));
    EXPECT_EQ(temp.Read("Journal/inner.txt"), "inner");
    // Appending does not follow a link either.
    std::filesystem::create_symlink(temp.Path() / "made.txt", temp.Path() / "Journal" / "dangling.txt");
    const RunResult r = RunScript("file oope 1 \"dangling.txt\" 1 outs \"new\" file oclo");
    ASSERT_TRUE(r.finished) << r.error;
    EXPECT_FALSE(temp.Exists("made.txt"));
}

TEST_F(Journals, FvwmReplacesTheNineCharacters) {
    RunResult r = RunScript("outs fvwm \"a?b*c\" outs \"|\" outs fvwm \"q\\\"*/:<>?\\\\|.txt\"");
    EXPECT_EQ(Outcome(r), "a_b_c|q_________.txt");
}

}  // namespace
