// The builder: the chunks it appends and the log it writes, item by item
// and failure by failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "PrayTestSupport.h"
#include "pray/Chunksmith.h"
#include "pray/StringIntGroup.h"

namespace fs = std::filesystem;

namespace {

const std::string kStart = "Embedded Chunksmith now processing...\n";
// Closes the log of a successful build only; the failure cases below expect a log that ends with
// its error.
const std::string kEnd = "\n\n***END***\n";

// Build writes src.txt anew but leaves out.pray, so a second Build in one test appends to the
// first one's output. Data and Group read through m_scanned: call Scanned before them, and again
// after another Build.
class ChunksmithBuild : public ::testing::Test {
protected:
    // Builds source into out.pray with data files found in the folder.
    Chunksmith Build(const std::string& source) {
        m_dir.Write("src.txt", source);
        return Chunksmith(m_dir / "src.txt", m_dir / "out.pray", m_dir.dir());
    }

    // The output's chunks, through a manager that scans it.
    PrayManager& Scanned() {
        // A new manager for each scan, so that no chunk found by an earlier scan can answer for
        // the file as it is now.
        m_scanned = std::make_unique<PrayManager>("en");
        m_scanned->ScanFile(m_dir / "out.pray");
        return *m_scanned;
    }
    std::string Data(const std::string& name) {
        PrayChunkPtr chunk = m_scanned->GetChunk(name);
        // The size is passed explicitly because chunk data may hold zero bytes.
        return std::string(reinterpret_cast<char*>(chunk->GetData()), chunk->GetSize());
    }
    StringIntGroup Group(const std::string& name) {
        std::istringstream in(Data(name), std::ios::binary);
        return StringIntGroup(in);
    }

    TempDir m_dir;
    std::unique_ptr<PrayManager> m_scanned;
};

}  // namespace

// With no chunk to append, the output is not even created, yet the build counts as a success.
TEST_F(ChunksmithBuild, LanguageAloneSucceedsWithoutAnOutputFile) {
    const Chunksmith smith = Build("\"en\"");
    EXPECT_TRUE(smith.success);
    EXPECT_EQ(smith.logText, kStart + kEnd);
    EXPECT_FALSE(m_dir.Exists("out.pray"));
}

TEST_F(ChunksmithBuild, GroupsAndInlineItemsBecomeCompressedChunks) {
    m_dir.Write("t.skv", "scrp 1 2 3 4\nendm\n");
    // The length is given because the data starts with a zero byte, at which a plain literal would
    // end.
    m_dir.Write("t.c16", std::string("\0\x01\xff", 3));
    // "Agent Type" stands twice to show that the later value wins. The comment holds a second
    // opening mark but ends at the first closing one, so "Plain" is an item again.
    const Chunksmith smith = Build(
        "\"en\" group AGNT \"Thing\" \"Agent Type\" 0042 \"Script 1\" @ \"t.skv\"\n"
        "  \"Agent Type\" 99999999999 \"Name\" \"thing\" (- a comment \"x\" 12 (- -) \"Plain\" \"p\"\n"
        "inline FILE \"t.c16\" \"t.c16\"\n");
    ASSERT_TRUE(smith.success) << smith.logText;
    EXPECT_EQ(smith.logText, kStart +
                                 "Please wait, preparing StringIntGroup chunk...\n"
                                 "Chunk is of type: AGNT and is called Thing\n"
                                 "Trying to add a file mapping to t.skv\n"
                                 "Parsing inline chunk...\n"
                                 "Chunk is of type: FILE and is called t.c16\n"
                                 "The data for the inline chunk comes from t.c16\n" +
                                 kEnd);
    PrayManager& scanned = Scanned();
    EXPECT_EQ(scanned.GetChunkStatus("Thing"), 3);
    EXPECT_EQ(scanned.GetChunkStatus("t.c16"), 3);
    const StringIntGroup group = Group("Thing");
    std::int32_t type = 0;
    std::string text;
    EXPECT_TRUE(group.GetInt("Agent Type", type));
    // 99999999999 less 23 times 4294967296 leaves 1215752191, which fits a signed 32-bit integer.
    EXPECT_EQ(type, static_cast<std::int32_t>(99999999999 % (1LL << 32)));  // the later value, wrapped
    EXPECT_TRUE(group.GetString("Script 1", text));
    EXPECT_EQ(text, "scrp 1 2 3 4\nendm\n");
    EXPECT_TRUE(group.GetString("Plain", text));
    EXPECT_EQ(text, "p");
    EXPECT_EQ(Data("t.c16"), std::string("\0\x01\xff", 3));
}

TEST_F(ChunksmithBuild, EmptyGroupsAndRepeatedNamesAreAllAppended) {
    m_dir.Write("a", "first");
    m_dir.Write("b", "second");
    const Chunksmith smith = Build("\"en\" inline DATA \"same\" \"a\" inline DATA \"same\" \"b\" group GRUP \"g\"");
    ASSERT_TRUE(smith.success) << smith.logText;
    Scanned();
    // Both chunks called "same" are in the file; a lookup by name gives the one appended last.
    EXPECT_EQ(Data("same"), "second");
    // A group without items is still written, as eight zero bytes.
    EXPECT_EQ(Data("g"), std::string(8, '\0'));
    // An existing file keeps its chunks and receives the new ones after them.
    EXPECT_TRUE(Build("\"en\" inline DATA \"more\" \"a\"").success);
    Scanned();
    EXPECT_EQ(Data("g"), std::string(8, '\0'));
    EXPECT_EQ(Data("more"), "first");
}

TEST_F(ChunksmithBuild, FailuresLogTheirLinesAndStopTheBuild) {
    m_dir.Write("data", "d");
    // Some systems let a directory be opened like a file; it must be refused in the same words as
    // a missing one.
    fs::create_directory(m_dir / "folder");
    struct Case {
        std::string source, log;
    };
    // The rows go from the language string through chunk types, names and data files to group
    // items and comments. /dev/zero never ends, so it has to be refused before it is read to its
    // end. An unknown escape such as \q spoils the whole string, which then counts as no valid
    // value.
    const Case cases[] = {
        {"inline", "Error on line 0. Expecting Quoted String, got Symbol or keyword (inline)\n"},
        {"", "Error on line 0. Expecting Quoted String, got End of File ()\n"},
        {"\"en\"\n\ngroup ABCDE \"n\"",
         "Please wait, preparing StringIntGroup chunk...\n"
         "Expecting chunk symbol type. It was not four chars. Chunksmith aborting.\n"
         "Offending token was ABCDE on line 2\n"},
        {"\"en\" inline ABC \"n\" \"data\"",
         "Parsing inline chunk...\n"
         "Expecting chunk symbol type. It was not four chars. Chunksmith aborting.\n"
         "Offending token was ABC on line 0\n"},
        {"\"en\" inline DATA n",
         "Parsing inline chunk...\nError on line 0. Expecting Quoted String, got Symbol or keyword (n)\n"},
        {"\"en\" inline DATA \"n\" \"missing\"",
         "Parsing inline chunk...\nChunk is of type: DATA and is called n\n"
         "The data for the inline chunk comes from missing\nOh dear, couldn't open the file :(\n"},
        {"\"en\" inline DATA \"n\" \"folder\"",
         "Parsing inline chunk...\nChunk is of type: DATA and is called n\n"
         "The data for the inline chunk comes from folder\nOh dear, couldn't open the file :(\n"},
        {"\"en\" group GRUP \"g\" \"key\" @ \"/dev/zero\"",
         "Please wait, preparing StringIntGroup chunk...\nChunk is of type: GRUP and is called g\n"
         "Trying to add a file mapping to /dev/zero\nOh dear, couldn't open the file :(\n"},
        {"\"en\" group GRUP \"g\" \"key\" = \"v\"",
         "Please wait, preparing StringIntGroup chunk...\nChunk is of type: GRUP and is called g\n"
         "The only valid symbol in this context is \"@\". Error on line 0\n"},
        {"\"en\" group GRUP \"g\"\n\"key\"",
         "Please wait, preparing StringIntGroup chunk...\nChunk is of type: GRUP and is called g\n"
         "Expecting number,symbol or string. Error on line 1\n"},
        {"\"en\" group GRUP \"g\" \"key\" \"bad\\q\"",
         "Please wait, preparing StringIntGroup chunk...\nChunk is of type: GRUP and is called g\n"
         "Expecting number,symbol or string. Error on line 0\n"},
        {"\"en\" group GRUP \"g\" 12",
         "Please wait, preparing StringIntGroup chunk...\nChunk is of type: GRUP and is called g\n"
         "Error on line 0. Expecting a Quoted String key or the next item, got Numerical Value (12)\n"},
        {"\"en\" (- never closed", "Unexpected end of file processing comment :(\n"},
        {"\"en\"\nfile DATA \"n\" \"data\"",
         "Error on line 1. Expecting inline or group, got Symbol or keyword (file)\n"},
        {"\"en\"\n\x01 inline", "Error on line 1. Unreadable character where an item should begin\n"},
        {"\"en\" (- \x02 -)", "Error on line 0. Unreadable character in a comment\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const Chunksmith smith = Build(c.source);
        EXPECT_FALSE(smith.success);
        EXPECT_EQ(smith.logText, kStart + c.log);
        // A chunk is appended only once it is complete: even the rows that log a type and name
        // leave no output. This also keeps the rows independent, as they share one output path.
        EXPECT_FALSE(m_dir.Exists("out.pray"));
    }
}

TEST_F(ChunksmithBuild, CommentsMayStandBeforeAnyToken) {
    m_dir.Write("data", "d");
    // Comments do not nest: the one after "group" ends at its first closing mark, so GRUP is read
    // as the chunk type.
    const Chunksmith smith = Build(
        "(- first -) \"en\" (- a -) (- b -) inline (- c -) DATA (- d -) \"n\" (- e -) \"data\"\n"
        "group (- (- no nesting -) GRUP \"g\" \"k\" (- value next -) 7 (- end -)");
    ASSERT_TRUE(smith.success) << smith.logText;
    Scanned();
    EXPECT_EQ(Data("n"), "d");
    std::int32_t k = 0;
    EXPECT_TRUE(Group("g").GetInt("k", k));
    EXPECT_EQ(k, 7);
}

TEST_F(ChunksmithBuild, AFailedAppendKeepsTheChunksBeforeIt) {
    m_dir.Write("data", "d");
    // Appending to a file that is no resource file fails, which brings out the error of each kind
    // of append.
    m_dir.Write("out.pray", "not a resource file");
    const Chunksmith inlineSmith = Build("\"en\" inline DATA \"n\" \"data\"");
    EXPECT_FALSE(inlineSmith.success);
    // Only the tail from the last "Erkleroo" is compared. Were the word missing, rfind would give
    // npos and substr would throw, failing the test.
    EXPECT_EQ(inlineSmith.logText.substr(inlineSmith.logText.rfind("Erkleroo")),
              "Erkleroo, excepted during chunk add :( (Some day I'll put some better error routines in :)\n");
    const Chunksmith groupSmith = Build("\"en\" group GRUP \"g\" \"k\" 1");
    EXPECT_EQ(groupSmith.logText.substr(groupSmith.logText.rfind("Erkleroo")),
              "Erkleroo, excepted during group add :( (Some day I'll put some better error routines in :)\n");
    // Neither failed append may have changed the existing file.
    EXPECT_EQ(m_dir.Read("out.pray"), "not a resource file");

    // Without this the next build would fail on its first chunk, over the same bad file.
    fs::remove(m_dir / "out.pray");
    // A build is not undone as a whole: "n" is already in the output when "missing" fails, so
    // success is false and the file still holds a chunk.
    const Chunksmith partly = Build("\"en\" inline DATA \"n\" \"data\" inline DATA \"m\" \"missing\"");
    EXPECT_FALSE(partly.success);
    Scanned();
    EXPECT_EQ(Data("n"), "d");
}

// A source the game was given names data files inside its folder only; an
// author's own build may name any file.
TEST(Chunksmith, DataFilesOutsideTheFolderAreRefusedWhenConfined) {
    // outside.bin lies beside the base folder and inside.bin below it, so the names in the table
    // differ only in where they lead.
    TempDir dir;
    dir.Write("outside.bin", "outside");
    dir.Write("base/sub/inside.bin", "inside");
    const std::string base = dir / "base";
    const std::string absolute = dir / "outside.bin";
    struct Case {
        std::string name;
        bool inside;
    };
    // A name is judged by where it leads: "sub/../../outside.bin" starts inside but climbs out,
    // while "sub/./inside.bin" stays in. A drive prefix is refused as well.
    const Case cases[] = {
        {absolute, false},        {"../outside.bin", false}, {"sub/../../outside.bin", false},
        {"C:outside.bin", false}, {"sub/inside.bin", true},  {"sub/./inside.bin", true},
    };
    for (const Case& c : cases) {
        // An inline chunk and a group's @ item both read data files, so each name is tried through
        // both.
        for (const char* form : {"inline DATA \"d\" \"%\"", "group GRUP \"g\" \"k\" @ \"%\""}) {
            std::string source = std::string("\"en\" ") + form;
            source.replace(source.find('%'), 1, c.name);
            dir.Write("base/src.txt", source);
            // Removed before each build, so that the check for a missing output speaks of this
            // build alone. Removing a file that is not there is no error.
            fs::remove(dir / "out.pray");
            const Chunksmith confined(dir / "base/src.txt", dir / "out.pray", base,
                                      Chunksmith::DataFiles::InsideBaseFolder);
            EXPECT_EQ(confined.success, c.inside) << c.name << ": " << confined.logText;
            if (!c.inside) {
                // The log repeats the name as the source spells it, then ends like a file that
                // could not be opened.
                EXPECT_NE(confined.logText.find("Only files inside the source's folder may be read: " + c.name +
                                                "\nOh dear, couldn't open the file :(\n"),
                          std::string::npos)
                    << confined.logText;
                EXPECT_FALSE(dir.Exists("out.pray")) << c.name;
            }
        }
    }
    // Unconfined, the absolute name and the climbing one are read.
    dir.Write("base/src.txt", "\"en\" inline DATA \"a\" \"" + absolute + "\" inline DATA \"b\" \"../outside.bin\"");
    fs::remove(dir / "out.pray");
    // Without the fourth argument the build is not confined to the folder.
    const Chunksmith author(dir / "base/src.txt", dir / "out.pray", base);
    ASSERT_TRUE(author.success) << author.logText;
    PrayManager scanned("en");
    scanned.ScanFile(dir / "out.pray");
    // "outside" has seven bytes and "inside" six, so the size also tells which file was read.
    EXPECT_EQ(scanned.GetChunkSize("a"), 7);
    EXPECT_EQ(scanned.GetChunkSize("b"), 7);
}

// A missing source and a folder given as the source end alike, in a lexer error. An empty source
// is another case: it gives End of File, as in the table of failures above.
TEST(Chunksmith, AMissingSourceGivesTheLexerError) {
    TempDir dir;
    for (const std::string& source : {dir / "missing", dir.dir()}) {
        const Chunksmith smith(source, dir / "out");
        EXPECT_FALSE(smith.success);
        EXPECT_EQ(smith.logText, kStart + "Error on line 0. Expecting Quoted String, got ***LEXER ERROR*** ()\n");
    }
}
