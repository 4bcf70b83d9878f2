// ombtool pray build and pray dump, run as the program they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "pray/PrayManager.h"
#include "pray/StringIntGroup.h"
#include "support/PrayFileWriter.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

class PrayCommand : public ::testing::Test {
protected:
    using Result = ombtool_run::Result;
    // Runs the tool from the folder "elsewhere" of the test's folder, so
    // that names in a source are seen to follow the source's folder.
    Result Run(const std::string& args) {
        // Writing a file into it makes the folder exist before the tool starts there.
        m_dir.Write("elsewhere/.keep", "");
        return ombtool_run::Run("pray " + args, ombtool_run::Options().In(m_dir / "elsewhere"));
    }
    // Quoted for the shell, and led by the test's folder because the tool runs in another one.
    std::string Path(const std::string& name) { return "'" + (m_dir / name) + "'"; }

    TempDir m_dir;
};

const std::string kStart = "Embedded Chunksmith now processing...\n";

}  // namespace

TEST_F(PrayCommand, BuildWritesTheLogAndAppendsTheChunks) {
    // A source with only its language is valid: the log has its start and end, the status is 0,
    // and no output file is made when there are no chunks.
    m_dir.Write("src/only.txt", "\"en\"");
    Result r = Run("build " + Path("src/only.txt") + " " + Path("out.agents"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kStart + "\n\n***END***\n");
    EXPECT_FALSE(m_dir.Exists("out.agents"));

    m_dir.Write("src/t.skv", "inst\n");
    m_dir.Write("src/t.c16", std::string("\x01\0\x02", 3));
    // 0042 is read as decimal 42, not octal 34. The @ takes the value of "Script 1" from the file
    // t.skv, and the inline FILE chunk takes its bytes from t.c16. Both stand in src beside the
    // source, not where the tool runs.
    m_dir.Write(
        "src/thing.txt",
        "\"en\" group AGNT \"Thing\" \"Agent Type\" 0042 \"Script 1\" @ \"t.skv\" inline FILE \"t.c16\" \"t.c16\"");
    r = Run("build " + Path("src/thing.txt") + " " + Path("out.agents"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Trying to add a file mapping to t.skv\n"), std::string::npos);

    // Reads the result back with PrayManager, so the chunks are checked by content and not just by
    // the tool's own dump.
    PrayManager manager("en");
    manager.ScanFile(m_dir / "out.agents");
    EXPECT_EQ(manager.GetChunkStatus("Thing"), 3);
    EXPECT_EQ(manager.GetChunkStatus("t.c16"), 3);
    PrayChunkPtr chunk = manager.GetChunk("Thing");
    std::istringstream in(std::string(reinterpret_cast<char*>(chunk->GetData()), chunk->GetSize()));
    const StringIntGroup group(in);
    std::int32_t type = 0;
    std::string script;
    EXPECT_TRUE(group.GetInt("Agent Type", type));
    EXPECT_EQ(type, 42);
    EXPECT_TRUE(group.GetString("Script 1", script));
    EXPECT_EQ(script, "inst\n");
    chunk = manager.GetChunk("t.c16");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk->GetData()), chunk->GetSize()), std::string("\x01\0\x02", 3));

    r = Run("dump " + Path("out.agents"));
    EXPECT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // The last column is the flags value, 1 for a chunk stored deflated: build compresses both
        // chunks, even the one of 3 bytes.
        EXPECT_EQ(line.substr(line.rfind('\t')), "\t1") << line;
    }
    EXPECT_EQ(count, 2);
}

TEST_F(PrayCommand, BuildFailuresExitOne) {
    m_dir.Write("first.txt", "inline");
    m_dir.Write("type.txt", "\"en\" inline ABCDE \"n\" \"f\"");
    m_dir.Write("data.txt", "\"en\" inline DATA \"n\" \"data.txt\"");
    m_dir.Write("foreign.agents", "foreign");
    struct Case {
        std::string args, out;
    };
    // The line numbers in these messages count from 0. ABCDE fails by its fifth character. In the
    // last case data.txt can be read; what fails is adding the chunk to a file that holds no PRAY
    // data.
    const Case cases[] = {
        {"build " + Path("first.txt") + " " + Path("x"),
         kStart + "Error on line 0. Expecting Quoted String, got Symbol or keyword (inline)\n"},
        {"build " + Path("type.txt") + " " + Path("x"),
         kStart + "Parsing inline chunk...\n"
                  "Expecting chunk symbol type. It was not four chars. Chunksmith aborting.\n"
                  "Offending token was ABCDE on line 0\n"},
        {"build " + Path("data.txt") + " " + Path("foreign.agents"),
         kStart + "Parsing inline chunk...\nChunk is of type: DATA and is called n\n"
                  "The data for the inline chunk comes from data.txt\n"
                  "Erkleroo, excepted during chunk add :( (Some day I'll put some better error routines in :)\n"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    EXPECT_EQ(m_dir.Read("foreign.agents"), "foreign");
    EXPECT_FALSE(m_dir.Exists("x"));
    EXPECT_EQ(Run("build " + Path("first.txt")).status, 2);
    EXPECT_EQ(Run("make a b").status, 2);
}

TEST_F(PrayCommand, DumpListsTheHeadersWalked) {
    // The first header follows the 4 bytes that open the file. A header takes 144 bytes, so the
    // second stands at 4 + 144 + 3 = 151. The last is cut at 100 bytes: the walk ends before it
    // with no line and no error. The third shows that an unpacked size of -3 and flags of 6 are
    // printed as they are.
    m_dir.Write("a.agents", PrayFileWriter()
                                .Chunk("AGNT", "plain", "abc")
                                .Chunk("DA\\T", std::string("n\x01\xff\\ m", 6), std::string(100, 'z'), true)
                                .Raw(std::string("X\0YZ", 4), "odd", 0, -3, 6, "")
                                .Bytes(PrayFileWriter::Header("CUT!", "cut", 0, 0, 0).substr(0, 100))
                                .bytes());
    // The deflated length is computed here because it depends on the compressor; it also shifts
    // the third offset.
    const std::string packed = PrayFileWriter::Deflate(std::string(100, 'z'));
    Result r = Run("dump " + Path("a.agents"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "4\tAGNT\tplain\t3\t3\t0\n"
              "151\tDA\\x5cT\tn\\x01\\xff\\x5c m\t" +
                  std::to_string(packed.size()) + "\t100\t1\n" + std::to_string(151 + 144 + packed.size()) +
                  "\tX\\x00YZ\todd\t0\t-3\t6\n");
    EXPECT_EQ(r.err, "");

    m_dir.Write("lower.agents", PrayFileWriter("pray").Chunk("AGNT", "a", "b").bytes());
    // A negative stored size is refused, unlike the negative unpacked size above. The good chunk
    // before it is not printed either: a dump that fails leaves its output empty.
    m_dir.Write("negative.agents", PrayFileWriter().Chunk("AGNT", "a", "b").Raw("AGNT", "n", -1, 0, 0, "").bytes());
    for (const char* name : {"lower.agents", "negative.agents", "missing.agents"}) {
        r = Run("dump " + Path(name));
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << name;
    }
}
