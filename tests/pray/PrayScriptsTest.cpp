// Scripts using the resource files, sent to the headless engine program as
// requests: walking and counting chunks, tags, status and size, building
// files from journal sources, and installing files and agents from chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LargestAllocation.h"
#include "pray/PrayLimits.h"
#include "pray/StringIntGroup.h"
#include "support/EngineGame.h"
#include "support/InProcessGame.h"
#include "support/PrayFileWriter.h"
#include "support/PrayTagBlock.h"
#include "support/SpriteWriter.h"

namespace fs = std::filesystem;
using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

namespace {

// An agent chunk's tag block that depends on the named files, all of one
// install category.
std::string AgentNeeding(const std::vector<std::string>& dependencies, int category) {
    // The numbers in the tag names start at 1 while the vector starts at 0. For the names a and b
    // with category 1 the block gets "Dependency Count" 2, "Dependency 1" a, "Dependency 2" b, and
    // a category tag of 1 for each.
    std::vector<std::pair<std::string, int>> integers = {{"Agent Type", 0},
                                                         {"Dependency Count", static_cast<int>(dependencies.size())}};
    std::vector<std::pair<std::string, std::string>> texts;
    for (std::size_t i = 0; i < dependencies.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        integers.push_back({"Dependency Category " + number, category});
        texts.push_back({"Dependency " + number, dependencies[i]});
    }
    return TagBlock(integers, texts);
}

// Reads in binary so that byte comparisons hold. A file that cannot be opened gives an empty
// string and no error, so a test expecting text fails on the comparison.
std::string ReadScriptFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates missing folders and replaces an existing file. The stream is a temporary that closes at
// the end of the statement, so the bytes are written out before the next request reaches the
// engine.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// One game and one engine serve a whole suite, so files, game variables and the index carry over
// from test to test. Each test therefore uses chunk and file names of its own, or removes what
// would disturb another.
class PrayScripts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process number keeps the games of test programs running side by side apart.
        demo = new DemoGame("OmbPrayScripts" + std::to_string(getpid()));
        engine = engine_game::StartInProcess(*demo);
    }
    static void TearDownTestSuite() { delete demo; }
    // A failed assertion in SetUp keeps the test body from running, so an engine that did not
    // start is reported with its own output instead of as a row of failed requests.
    void SetUp() override { ASSERT_TRUE(engine) << demo->EngineOutput(); }

    // Runs the script and answers the reply; a run error gives exit code 1.
    static ToolResult Execute(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script); }
    // The script's output, which must run without error.
    static std::string Output(const std::string& script) {
        // The check is not fatal: after a run error the test continues with the text of the error,
        // which then also fails the caller's comparison.
        const ToolResult result = Execute(script);
        EXPECT_EQ(result.exitCode, 0) << script << "\n" << result.out;
        return result.out;
    }
    // Writes a resource file and makes the engine index it.
    static void Resources(const std::string& name, const PrayFileWriter& file) {
        // The engine does not notice new files by itself, so a file written without the refresh
        // stays unknown to scripts.
        WriteFile(demo->Folder("Resource Files") / name, file.bytes());
        Output("pray refr");
    }
    static fs::path Folder(const std::string& name) { return demo->Folder(name); }

    static DemoGame* demo;
    static bool engine;
};
DemoGame* PrayScripts::demo = nullptr;
bool PrayScripts::engine = false;

// The walk follows the order of names and not of chunks, which are stored as b, c, a. After the
// last name it begins again at the first. An unknown name gives the first name going forward and
// the last going back, and a type without chunks gives an empty text.
TEST_F(PrayScripts, NamesOfATypeAreWalkedAsARingAndCountedByExactType) {
    Resources("walk.agents", PrayFileWriter().Chunk("WALK", "b", "2").Chunk("WALK", "c", "3").Chunk("WALK", "a", "1"));
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"pray next \"WALK\" \"b\"", "c"}, {"pray next \"WALK\" \"c\"", "a"}, {"pray next \"WALK\" \"x\"", "a"},
        {"pray prev \"WALK\" \"b\"", "a"}, {"pray prev \"WALK\" \"a\"", "c"}, {"pray prev \"WALK\" \"x\"", "c"},
        {"pray next \"WALK\" \"\"", "a"},  {"pray next \"NONE\" \"a\"", ""},  {"pray prev \"NONE\" \"a\"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Output(std::string("outs ") + c.expression), c.expected) << c.expression;
    // WALKS and WAL are one letter longer and one shorter than the type, and neither counts its
    // chunks.
    EXPECT_EQ(Output("outv pray coun \"WALK\" outs \" \" outv pray coun \"WALKS\" outs \" \" outv pray coun \"WAL\""),
              "3 0 0");
}

TEST_F(PrayScripts, TagsStatusAndSizeOfChunks) {
    // The key A occurs as a number and as a text, N only as a number and T only as a text, so a
    // lookup in the wrong table shows itself by its answer.
    const std::string block = TagBlock({{"A", 41}, {"N", -7}}, {{"T", "text"}, {"A", "also text"}});
    Resources("tags.agents", PrayFileWriter()
                                 .Chunk("TAGS", "tags", block, true)
                                 .Chunk("TAGS", "plain", block)
                                 .Chunk("DATA", "packed", std::string(5000, 'z'), true));
    // The three answers run together: 3 for the compressed chunk, 2 for the plain one and 0 for
    // the unknown name.
    EXPECT_EQ(Output("outv pray test \"tags\" outv pray test \"plain\" outv pray test \"none\""), "320");
    // Reading keeps the chunk cached until a collection finds nobody else
    // holding it.
    EXPECT_EQ(Output("outv pray agti \"tags\" \"A\" 9 outs \" \" outv pray test \"tags\" "
                     "pray garb 0 outs \" \" outv pray test \"tags\""),
              "41 1 3");
    // This reads as -7 followed by 2: the tag's value, then the status of the plain chunk after
    // the forced collection has taken it out of the cache.
    EXPECT_EQ(Output("outv pray agti \"plain\" \"N\" 9 pray garb 1 outv pray test \"plain\""), "-72");
    // Integer and text tags of one key are apart.
    EXPECT_EQ(Output("outv pray agti \"tags\" \"T\" 9 outs \",\" outv pray agti \"tags\" \"none\" 8"), "9,8");
    EXPECT_EQ(Output("outs pray agts \"tags\" \"A\" \"d\" outs \",\" outs pray agts \"tags\" \"N\" \"d\""),
              "also text,d");
    // The size comes from the chunk's header, so asking for it neither inflates nor caches the
    // chunk, and the status stays 3.
    EXPECT_EQ(Output("outv pray size \"packed\" outs \" \" outv pray test \"packed\""), "5000 3");

    // The default in the last argument covers a missing tag only. A missing chunk is a run error
    // that ends the script.
    for (const char* expression :
         {"outv pray size \"nosuch\"", "outv pray agti \"nosuch\" \"A\" 0", "outs pray agts \"nosuch\" \"A\" \"\""}) {
        const ToolResult result = Execute(expression);
        EXPECT_EQ(result.exitCode, 1) << expression;
        EXPECT_NE(result.out.find("Exception in Pray System - eid = 0, msg = Chunk not found in "
                                  "PrayManager::GetChunk - nosuch"),
                  std::string::npos)
            << result.out;
    }
}

TEST_F(PrayScripts, LyingChunksEndTheScriptAndTheEngineAnswersOn) {
    // Each chunk is untrue in its own way: "taglong" announces 3 tags and has one byte, "huge"
    // claims about two gigabytes from ten bytes, "damaged" is not compressed data at all, and
    // "past" stores 5 of 1000 bytes. The last must end the file, or following chunks would fill it
    // up.
    Resources("lies.agents", PrayFileWriter()
                                 .Chunk("LIES", "taglong", PrayFileWriter::Int32(3) + "x")
                                 .Raw("LIES", "huge", 10, 0x7FFFFFFF, PrayFileWriter::kCompressed,
                                      PrayFileWriter::Deflate("tiny").substr(0, 10))
                                 .Raw("LIES", "damaged", 8, 100, PrayFileWriter::kCompressed, "12345678")
                                 .Raw("LIES", "past", 1000, 1000, 0, "short"));
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"taglong", "The resource-file command failed."},
        {"huge", "Exception in Pray System - eid = 6, "},
        {"damaged", "Exception in Pray System - eid = 6, "},
        {"past", "Exception in Pray System - eid = 4, "},
    };
    for (const Case& c : cases) {
        const ToolResult result = Execute(std::string("outv pray agti \"") + c.name + "\" \"A\" 5");
        EXPECT_EQ(result.exitCode, 1) << c.name;
        EXPECT_NE(result.out.find(c.text), std::string::npos) << c.name << ": " << result.out;
        // A plain request after each failure shows that only the script ended and the engine still
        // answers.
        EXPECT_EQ(Output("outv 7"), "7");
    }
}

TEST_F(PrayScripts, MakeBuildsFromAJournalSourceAndTheIndexSeesItAfterARefresh) {
    // The source describes two chunks: a tag block given in the text itself, and one whose data is
    // taken from data.bin. The second needs that file to be in the Journal folder by the time of
    // the build.
    WriteFile(Folder("Journal") / "made.txt",
              "\"en\" group MADE \"made one\" \"Agent Type\" 3\n"
              "inline MADE \"made two\" \"data.bin\"\n");
    WriteFile(Folder("Journal") / "data.bin", "bytes");
    WriteFile(Folder("Journal") / "broken.txt", "\"en\" inline MADE \"x\" \"missing.bin\"\n");

    // The output is the result, the log and two counts, parted by bars. The counts stand on both
    // sides of the refresh, so the trailing "02" means that the new file was unknown at first and
    // gave two chunks afterwards.
    ToolResult result = Execute(
        "outv pray make 1 \"made.txt\" 0 \"made.agents\" va00 outs \"|\" outs va00 outs \"|\" "
        "outv pray coun \"MADE\" pray refr outv pray coun \"MADE\"");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out.substr(0, 2), "0|");
    EXPECT_NE(result.out.find("Embedded Chunksmith now processing..."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\n\n***END***\n|02"), std::string::npos) << result.out;
    // The chunk has no text tag "x", so the default d is answered, followed by the 3 from the
    // source.
    EXPECT_EQ(Output("outs pray agts \"made one\" \"x\" \"d\" outv pray agti \"made one\" \"Agent Type\" 0"), "d3");
    EXPECT_TRUE(fs::exists(Folder("Resource Files") / "made.agents"));

    // A failing build answers 1 with its log; the names stay in their
    // folders, and one naming a folder cannot be built into.
    result = Execute("outv pray make 1 \"broken.txt\" 1 \"broken.agents\" va00 outs \"|\" outs va00");
    EXPECT_EQ(result.out.substr(0, 2), "1|") << result.out;
    EXPECT_NE(result.out.find("Oh dear, couldn't open the file :("), std::string::npos) << result.out;
    EXPECT_EQ(Output("outv pray make 1 \"../made.txt\" 0 \"x.agents\" va00"), "1");
    // The separator in the output name is replaced by an underscore, so the build succeeds and its
    // file is ".._escaped.agents" inside the resource folder, not a file one folder up.
    EXPECT_EQ(Output("outv pray make 1 \"made.txt\" 0 \"../escaped.agents\" va00"), "0");
    EXPECT_FALSE(fs::exists(demo->root / "demo" / "escaped.agents"));
    EXPECT_TRUE(fs::exists(Folder("Resource Files") / ".._escaped.agents"));
    for (const char* output : {"", ".", ".."})
        EXPECT_EQ(Output(std::string("outv pray make 1 \"made.txt\" 0 \"") + output + "\" va00"), "1") << output;
}

// Negative answers tell what the tag block lacks: the agent type, the count, or the name or
// category of a given dependency. Positive ones mean that the block was complete but a dependency
// cannot be had. With two dependencies a missing second name is -4 and the missing categories are
// -7 and -8.
TEST_F(PrayScripts, DependencyScanCodes) {
    struct Case {
        const char* name;
        std::string block;
        const char* install;
        const char* expected;
    };
    // An unusable category has a code of its own: for the second dependency, category 9 gives 6,
    // while a file that cannot be installed gives 2. The install argument varies between rows, as
    // the checks of the block come before any writing.
    const std::vector<Case> cases = {
        {"deps none", TagBlock({{"Agent Type", 0}, {"Dependency Count", 0}}, {}), "1", "0"},
        {"deps no type", TagBlock({{"Dependency Count", 0}}, {}), "0", "-1"},
        {"deps no count", TagBlock({{"Agent Type", 0}}, {}), "0", "-2"},
        {"deps no name 2",
         TagBlock(
             {{"Agent Type", 0}, {"Dependency Count", 2}, {"Dependency Category 1", 0}, {"Dependency Category 2", 0}},
             {{"Dependency 1", "dep one"}}),
         "0", "-4"},
        {"deps no category 1",
         TagBlock({{"Agent Type", 0}, {"Dependency Count", 2}, {"Dependency Category 2", 0}},
                  {{"Dependency 1", "dep one"}, {"Dependency 2", "dep two"}}),
         "0", "-7"},
        {"deps no category 2",
         TagBlock({{"Agent Type", 0}, {"Dependency Count", 2}, {"Dependency Category 1", 0}},
                  {{"Dependency 1", "dep one"}, {"Dependency 2", "dep two"}}),
         "1", "-8"},
        {"deps category 9",
         TagBlock(
             {{"Agent Type", 0}, {"Dependency Count", 2}, {"Dependency Category 1", 0}, {"Dependency Category 2", 9}},
             {{"Dependency 1", "dep one"}, {"Dependency 2", "dep two"}}),
         "1", "6"},
        {"deps nowhere",
         TagBlock(
             {{"Agent Type", 0}, {"Dependency Count", 2}, {"Dependency Category 1", 0}, {"Dependency Category 2", 0}},
             {{"Dependency 1", "dep missing"}, {"Dependency 2", "dep two"}}),
         "0", "1"},
        {"deps climbing",
         TagBlock(
             {{"Agent Type", 0}, {"Dependency Count", 2}, {"Dependency Category 1", 0}, {"Dependency Category 2", 0}},
             {{"Dependency 1", "dep one"}, {"Dependency 2", "../dep two"}}),
         "1", "2"},
    };
    PrayFileWriter file;
    for (const Case& c : cases)
        file.Chunk("AGNT", c.name, c.block);
    // A chunk named "../dep two" really exists, so the refusal of that dependency is due to its
    // name and not to a missing chunk.
    file.Chunk("FILE", "dep one", "one").Chunk("FILE", "dep two", "two").Chunk("FILE", "../dep two", "two");
    Resources("deps.agents", file);
    for (const Case& c : cases) {
        EXPECT_EQ(Output(std::string("outv pray deps \"") + c.name + "\" " + c.install), c.expected) << c.name;
        // Checks come before writing: only the scan that passed them and
        // installs writes its first dependency.
        const bool written = std::string(c.name) == "deps climbing";
        // In "deps climbing" the first dependency is already written when the second is refused,
        // and it stays on disk. The other rows fail or finish without writing it.
        EXPECT_EQ(fs::exists(Folder("Main") / "dep one"), written) << c.name;
        // Left in place, the file would make the next rows find it on disk, and the check for what
        // they wrote would mean nothing.
        fs::remove(Folder("Main") / "dep one");
    }
    // This is where the name "../dep two" would lead from the Main folder.
    EXPECT_FALSE(fs::exists(demo->root / "demo" / "dep two"));
    // An agent chunk that does not exist is a run error and not one of the scan's codes.
    const ToolResult missing = Execute("outv pray deps \"no agent\" 0");
    EXPECT_NE(missing.out.find("eid = 0, msg = Chunk not found in PrayManager::GetChunk - no agent"), std::string::npos)
        << missing.out;
}

// The arguments are a chunk name, a category number that picks the folder, and 1 to install or 0
// to check only. The answer 0 means the file is there or can be had, and 1 means it is not. The
// tests here use 0 for Main, 1 for Sounds, 2 for Images and 7 for Catalogue.
TEST_F(PrayScripts, FileChecksAndInstallsIntoItsCategorysDirectoryOnly) {
    Resources("files.agents", PrayFileWriter()
                                  .Chunk("FILE", "new.txt", "new bytes", true)
                                  .Chunk("FILE", "kept.txt", "chunk bytes")
                                  .Chunk("FILE", "../x", "x")
                                  .Chunk("FILE", "/x", "x")
                                  .Chunk("FILE", "a/../../x", "x")
                                  .Chunk("FILE", "..\\x", "x")
                                  .Chunk("FILE", "", "x"));
    WriteFile(Folder("Main") / "kept.txt", "disk bytes");
    WriteFile(Folder("Sounds") / "disk only.txt", "d");

    // The chunk new.txt exists, so the answer 1 comes from the category alone.
    for (const char* category : {"8", "9", "11", "12", "-1"})
        EXPECT_EQ(Output(std::string("outv pray file \"new.txt\" ") + category + " 1"), "1") << category;
    // The first file is found on disk and the second only as a chunk, and either is enough for a
    // check. The last name is in neither place and fails both as a check and as an install.
    EXPECT_EQ(Output("outv pray file \"disk only.txt\" 1 0 outv pray file \"new.txt\" 1 0 "
                     "outv pray file \"nowhere\" 1 0 outv pray file \"nowhere\" 1 1"),
              "0011");
    EXPECT_FALSE(fs::exists(Folder("Sounds") / "new.txt"));

    // A file already on disk counts as installed: the answer is 0 and its bytes are not replaced
    // by those of the chunk.
    EXPECT_EQ(Output("outv pray file \"kept.txt\" 0 1"), "0");
    EXPECT_EQ(ReadScriptFile(Folder("Main") / "kept.txt"), "disk bytes");
    EXPECT_EQ(Output("outv pray file \"new.txt\" 1 1"), "0");
    EXPECT_EQ(ReadScriptFile(Folder("Sounds") / "new.txt"), "new bytes");

    // Chunks with these names are in the resource file, so it is the name that is refused, in a
    // check as well as in an install. The backslash is doubled twice, once for C++ and once for
    // the script's string.
    for (const char* name : {"../x", "/x", "a/../../x", "..\\\\x", ""})
        EXPECT_EQ(Output(std::string("outv pray file \"") + name + "\" 1 1 outv pray file \"" + name + "\" 1 0"), "11")
            << name;
    EXPECT_FALSE(fs::exists(demo->root / "demo" / "x"));
    EXPECT_FALSE(fs::exists(demo->root / "x"));

    // A chunk that cannot be read is reported, and nothing is written.
    Resources("broken files.agents", PrayFileWriter().Raw("FILE", "cut.txt", 100, 100, 0, "short"));
    const ToolResult cut = Execute("outv pray file \"cut.txt\" 0 1");
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_NE(cut.out.find("Exception in Pray System - eid = 4, "), std::string::npos) << cut.out;
    // The chunk is read before the target is created, so a failed read leaves no empty or partial
    // file that a later check would take for an installed one.
    EXPECT_FALSE(fs::exists(Folder("Main") / "cut.txt"));
}

TEST_F(PrayScripts, MakeFromAScriptReadsNoDataFileOutsideTheJournalFolder) {
    // From the Journal folder, two steps up lead to this file, so both sources below name a file
    // that really exists. The failure to open it therefore comes from where it lies.
    const fs::path secret = demo->root / "secret.txt";
    WriteFile(secret, "secret bytes");
    // The sign "@" makes the text of a tag come from a file, so tags need the same restriction as
    // the data of inline chunks.
    WriteFile(Folder("Journal") / "absolute.txt",
              "\"en\" group AGNT \"stolen tag\" \"Agent Type\" 1 \"Leak\" @ \"" + secret.string() + "\"\n");
    WriteFile(Folder("Journal") / "climbing.txt", "\"en\" inline FILE \"stolen.txt\" \"../../secret.txt\"\n");
    WriteFile(Folder("Journal") / "sub" / "inside.bin", "inside bytes");
    WriteFile(Folder("Journal") / "inside.txt", "\"en\" inline FILE \"inside chunk\" \"sub/inside.bin\"\n");

    for (const char* source : {"absolute.txt", "climbing.txt"}) {
        const std::string output = std::string("stolen ") + source + ".agents";
        const std::string reply =
            Output(std::string("outv pray make 1 \"") + source + "\" 0 \"" + output + "\" va00 outs \"|\" outs va00");
        // The build answers 1 and its log says that the file could not be opened. The log is
        // handed to the script, so it must not carry any of the file's bytes either.
        EXPECT_EQ(reply.substr(0, 2), "1|") << reply;
        EXPECT_NE(reply.find("Oh dear, couldn't open the file :("), std::string::npos) << reply;
        EXPECT_EQ(reply.find("secret bytes"), std::string::npos) << reply;
        EXPECT_FALSE(fs::exists(Folder("Resource Files") / output)) << source;
    }
    // After the refresh the tag chunk has status 0 and the install answers 1, so no part of either
    // build reached the index.
    EXPECT_EQ(Output("pray refr outv pray test \"stolen tag\" outv pray file \"stolen.txt\" 0 1"), "01");
    EXPECT_FALSE(fs::exists(Folder("Main") / "stolen.txt"));
    EXPECT_EQ(ReadScriptFile(secret), "secret bytes");

    // A folder inside the journal folder is still the journal folder.
    EXPECT_EQ(Output("outv pray make 1 \"inside.txt\" 0 \"inside.agents\" va00 pray refr "
                     "outv pray file \"inside chunk\" 0 1"),
              "00");
    EXPECT_EQ(ReadScriptFile(Folder("Main") / "inside chunk"), "inside bytes");
}

// Compressed chunks of zeros, each asking for a third of what one file may
// inflate to: four are past the limit, three within it.
class PrayInflationLimit : public PrayScripts {
protected:
    // Rounded down, so three bombs together never exceed the limit, while four ask for about a
    // third more than it allows.
    static constexpr std::int32_t kBombSize = static_cast<std::int32_t>(PrayLimits::kMostInflatedBytesPerFile / 3);
    // What the work may hold beyond what it held before: far below one bomb.
    static constexpr std::size_t kRefusedWorkBytes = std::size_t{8} << 20;

    // Compressed on first use and kept for the rest of the run, since every bomb has the same data
    // and producing it needs the whole inflated buffer once.
    static const std::string& PackedBomb() {
        static const std::string packed = PrayFileWriter::Deflate(std::string(kBombSize, '\0'));
        return packed;
    }
    // Both sizes in the header are true, so a refusal can only come from the total asked for and
    // not from a mismatch. The writer is returned so that calls can be chained.
    static PrayFileWriter& AddBomb(PrayFileWriter& file, const std::string& name) {
        return file.Raw("FILE", name, static_cast<std::int32_t>(PackedBomb().size()), kBombSize,
                        PrayFileWriter::kCompressed, PackedBomb());
    }
    // Runs the script and answers it with the most bytes held while it ran
    // beyond those held before.
    static ToolResult Measured(const std::string& script, std::size_t& held) {
        // The engine runs inside this process, so its allocations are counted here as well. The
        // highest mark is reset just before the script runs, so that earlier peaks, such as the
        // one from compressing the bomb, do not count.
        const std::size_t before = largest_allocation::HeldBytes();
        largest_allocation::ResetHighest();
        const ToolResult result = Execute(script);
        held = largest_allocation::HighestHeldBytes() - before;
        return result;
    }
};

TEST_F(PrayInflationLimit, AFileOrAnInstallAskingForMoreIsRefusedBeforeInflating) {
    // Compressing takes a full inflated bomb in memory, so it is done before anything is measured.
    PackedBomb();
    // Four bombs in the agent's own file, and four more, one to a file.
    PrayFileWriter bomb;
    bomb.Chunk("AGNT", "bomb", AgentNeeding({"bomb 1", "bomb 2", "bomb 3", "bomb 4"}, 0));
    for (const char* name : {"bomb 1", "bomb 2", "bomb 3", "bomb 4"})
        AddBomb(bomb, name);
    WriteFile(Folder("Resource Files") / "bomb.agents", bomb.bytes());
    // Each part lies alone in its file and is within the limit for a file, so only adding up what
    // the whole install asks for can refuse this agent.
    WriteFile(
        Folder("Resource Files") / "spread.agents",
        PrayFileWriter().Chunk("AGNT", "spread", AgentNeeding({"part 1", "part 2", "part 3", "part 4"}, 0)).bytes());
    for (const char* name : {"part 1", "part 2", "part 3", "part 4"}) {
        PrayFileWriter part;
        WriteFile(Folder("Resource Files") / (std::string(name) + ".agents"), AddBomb(part, name).bytes());
    }
    Output("pray refr");

    // A direct request names the chunk asked for, even "bomb 2", because its file as a whole asks
    // for too much. An install names the fourth dependency, the one with which the sum passes the
    // limit.
    struct Case {
        const char* script;
        const char* refused;  // the chunk named in the error
    };
    const Case cases[] = {
        {"outv pray deps \"bomb\" 1", "bomb 4"},         {"outv pray file \"bomb 3\" 0 1", "bomb 3"},
        {"outv pray agti \"bomb 2\" \"x\" 0", "bomb 2"}, {"outv pray deps \"spread\" 1", "part 4"},
        {"outv pray injt \"spread\" 1 va00", "part 4"},
    };
    for (const Case& c : cases) {
        std::size_t held = 0;
        const ToolResult result = Measured(c.script, held);
        EXPECT_EQ(result.exitCode, 1) << c.script;
        EXPECT_NE(result.out.find(std::string("Exception in Pray System - eid = 6, msg = Data size mismatch after "
                                              "decompress in PrayManager::GetChunk (Checking uncompressed data) - ") +
                                  c.refused + " @ "),
                  std::string::npos)
            << c.script << ": " << result.out;
        // A single inflated bomb would break this bound, so the refusal must have come from the
        // sizes in the headers and not after some of the work was done.
        EXPECT_LT(held, kRefusedWorkBytes) << c.script;
    }
    // The first three dependencies would have been within the limit, yet none of them is on disk
    // or in the cache: the total is checked before the first file is written.
    for (const char* name : {"bomb 1", "bomb 2", "bomb 3", "bomb 4", "part 1", "part 2", "part 3", "part 4"}) {
        EXPECT_FALSE(fs::exists(Folder("Main") / name)) << name;
        EXPECT_EQ(Output(std::string("outv pray test \"") + name + "\""), "3") << name;
    }
    // The parts one at a time are each within the limit.
    EXPECT_EQ(Output("outv pray file \"part 2\" 0 1 outv pray test \"part 2\""), "03");
    // The full inflated size on disk shows that "part 2" itself was fit to install and was refused
    // before only as part of the sum.
    EXPECT_EQ(fs::file_size(Folder("Main") / "part 2"), static_cast<std::uintmax_t>(kBombSize));
}

TEST_F(PrayInflationLimit, AFileWithinTheLimitInstallsHoldingOneFileAtATime) {
    PrayFileWriter fine;
    // Three thirds just stay within the limit. Category 1 sends the files to the Sounds folder.
    fine.Chunk("AGNT", "fine", AgentNeeding({"fine 1.wav", "fine 2.wav", "fine 3.wav"}, 1));
    for (const char* name : {"fine 1.wav", "fine 2.wav", "fine 3.wav"})
        AddBomb(fine, name);
    Resources("fine.agents", fine);

    std::size_t held = 0;
    // The status of the three chunks is asked in the same script, before a later request could
    // have cleaned the cache up.
    const ToolResult result = Measured(
        "outv pray deps \"fine\" 1 outv pray test \"fine 1.wav\" outv pray test \"fine 2.wav\" "
        "outv pray test \"fine 3.wav\"",
        held);
    EXPECT_EQ(result.exitCode, 0) << result.out;
    // Written, and none of them left in the cache.
    EXPECT_EQ(result.out, "0333");
    for (const char* name : {"fine 1.wav", "fine 2.wav", "fine 3.wav"})
        EXPECT_EQ(fs::file_size(Folder("Sounds") / name), static_cast<std::uintmax_t>(kBombSize)) << name;
    // One inflated file and its stored bytes at a time, never two.
    EXPECT_GE(held, static_cast<std::size_t>(kBombSize));
    // Had a second chunk been inflated while the first was still held, the peak would have reached
    // twice the bomb size. The lower bound before it shows that the measurement does see the
    // engine's work.
    EXPECT_LT(held, 2 * static_cast<std::size_t>(kBombSize));
}

TEST_F(PrayScripts, InstallsDoNotWriteThroughLinksInTheGamesFolders) {
    const fs::path outside = demo->root / "outside";
    fs::create_directories(outside / "folder");
    WriteFile(outside / "kept.txt", "kept bytes");
    // The target of this link does not exist. A plain open for writing would follow the link and
    // create made.txt in the outside folder.
    fs::create_symlink(outside / "made.txt", Folder("Main") / "dangling.txt");
    fs::create_symlink(outside / "kept.txt", Folder("Main") / "linked.txt");
    // The link stands for a folder, so a name with a separator could lead through it although the
    // name has no ".." in it.
    fs::create_directory_symlink(outside / "folder", Folder("Sounds") / "linkdir");
    Resources("links.agents", PrayFileWriter()
                                  .Chunk("FILE", "dangling.txt", "new bytes")
                                  .Chunk("FILE", "linked.txt", "new bytes")
                                  .Chunk("FILE", "linkdir/sub.txt", "new bytes")
                                  .Chunk("AGNT", "through folder", AgentNeeding({"linkdir/sub.txt"}, 1)));

    // A link leading nowhere takes the name: the install fails. One leading
    // to a file counts as the file being there, and nothing is written.
    EXPECT_EQ(Output("outv pray file \"dangling.txt\" 0 1 outv pray file \"linked.txt\" 0 1"), "10");
    // Names are plain file names: none reaches into a folder.
    EXPECT_EQ(Output("outv pray file \"linkdir/sub.txt\" 1 1 outv pray deps \"through folder\" 1"), "11");
    EXPECT_FALSE(fs::exists(outside / "made.txt"));
    EXPECT_EQ(ReadScriptFile(outside / "kept.txt"), "kept bytes");
    EXPECT_TRUE(fs::is_empty(outside / "folder"));
    // The link itself is also left as it was, neither replaced by the new file nor removed.
    EXPECT_TRUE(fs::is_symlink(Folder("Main") / "dangling.txt"));
}

TEST_F(PrayScripts, InstalledSpritesTakeTheDisplaysFormat) {
    using sprite_writer::Filled;
    // The headless display is RGB 565; the file is RGB 555 (run-length flag only).
    const std::string sprite = sprite_writer::MakeC16(2, {Filled(2, 2, 0x7C00)});
    Resources("sprites.agents", PrayFileWriter().Chunk("FILE", "pic.C16", sprite, true).Chunk("FILE", "note.txt", "n"));
    EXPECT_EQ(Output("outv pray file \"pic.C16\" 2 1 outv pray file \"note.txt\" 2 1"), "00");
    const std::string installed = ReadScriptFile(Folder("Images") / "pic.C16");
    // Fatal, because the next check reads the first byte and a missing file would be read as an
    // empty string.
    ASSERT_GE(installed.size(), 4u);
    // The first byte holds the low flags of the C16 header: the run-length bit 2 from the source
    // plus bit 1 for RGB 565 makes 3, so the sprite was converted on its way to the disk.
    EXPECT_EQ(static_cast<unsigned char>(installed[0]), 3u);
    // A file in the same category that is no sprite is written byte for byte.
    EXPECT_EQ(ReadScriptFile(Folder("Images") / "note.txt"), "n");
    // No intermediate file may stay behind in the folder once the installs are done.
    for (const auto& entry : fs::directory_iterator(Folder("Images")))
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(PrayScripts, AnInstalledCatalogueIsReadAtOnceAndTheIndexRebuilt) {
    Resources("catalogue.agents",
              PrayFileWriter().Chunk("FILE", "Extra-en.catalogue", "TAG \"pray scripts test\"\n\"hello\"\n"));
    // A resource file the index has not seen yet.
    WriteFile(Folder("Resource Files") / "later.agents", PrayFileWriter().Chunk("LATE", "late", "l").bytes());
    // One script shows the order of events: LATE counts 0, the install answers 0, the new text can
    // be read at once, and LATE counts 1 although the script never asked for a refresh.
    EXPECT_EQ(Output("outv pray coun \"LATE\" outv pray file \"Extra-en.catalogue\" 7 1 "
                     "outs read \"pray scripts test\" 0 outv pray coun \"LATE\""),
              "00hello1");
}

// A catalogue file that does not parse, or that cannot be read with the
// game's own (a tag the game has), is not installed: FILE answers 1 and DEPS
// the dependency's number, the Catalogue folder keeps the files it had, and
// every text reads as before, in scripts and in run errors.
TEST_F(PrayScripts, ACatalogueThatCannotBeReadIsNotInstalledAndTheTextsStay) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* named;  // the file the catalogue's error names
    };
    // The first file leaves a quoted string open, the second announces three entries and has one,
    // and the third repeats a tag of the game. For the third the error names the game's
    // Script-en.catalogue, so its expected name differs from that of the file installed.
    const std::vector<Case> cases = {
        {"Broken-en.catalogue", "TAG \"Broken\n\"unterminated\n\xFF\xFE\n", "Broken-en.catalogue"},
        {"Short-en.catalogue", "ARRAY \"pray short\" 3\n\"one\"\n", "Short-en.catalogue"},
        // Read on its own it parses; read with the game's files, the tag of
        // the game's file is the clash.
        {"Clash-en.catalogue", "TAG \"skiv\"\n\"mine\"\n", "Script-en.catalogue"},
    };
    PrayFileWriter file;
    for (const Case& c : cases)
        file.Chunk("FILE", c.name, c.bytes);
    // The same broken file as a dependency in category 7, to show that an install through DEPS
    // makes the same check as FILE.
    file.Chunk("AGNT", "catalogue agent",
               TagBlock({{"Agent Type", 0}, {"Dependency Count", 1}, {"Dependency Category 1", 7}},
                        {{"Dependency 1", "Broken-en.catalogue"}}));
    Resources("broken catalogues.agents", file);
    const auto files = [] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder("Catalogue")))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before two listings are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = files();
    const std::string texts = Output("outs read \"skiv\" 7 outs read \"Agent Categories\" 0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine's output grows over the whole suite. Remembering its length here keeps an
        // error from an earlier case from passing for this one.
        const std::size_t shown = demo->EngineOutput().size();
        EXPECT_EQ(Output(std::string("outv pray file \"") + c.name + "\" 7 1"), "1");
        EXPECT_EQ(files(), before);
        // The catalogue's error, naming the file and its line, is shown.
        const std::string named = std::string(c.named) + "\", line ";
        std::string reason;
        // The engine's output may arrive after the reply to the script, so this looks again every
        // 10 ms for up to 5 seconds and stops as soon as the file is named.
        for (int wait = 0; wait < 500 && reason.find(named) == std::string::npos; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            reason = demo->EngineOutput().substr(shown);
        }
        EXPECT_NE(reason.find("Catalogue Error: CLE"), std::string::npos) << reason;
        EXPECT_NE(reason.find(named), std::string::npos) << reason;
        EXPECT_EQ(Output("outs read \"skiv\" 7 outs read \"Agent Categories\" 0"), texts);
        // The text of a run error is looked up as well, so provoking one shows that the engine's
        // own messages survived the refused file.
        EXPECT_NE(Execute("setv va00 1 divv va00 0").out.find("Division by zero."), std::string::npos);
    }
    // The answer 1 is the number of the dependency that failed, the agent's only one.
    EXPECT_EQ(Output("outv pray deps \"catalogue agent\" 1"), "1");
    EXPECT_EQ(files(), before);
    // A good one still goes in at once.
    Resources("good catalogue.agents",
              PrayFileWriter().Chunk("FILE", "Good-en.catalogue", "TAG \"pray good\"\n\"yes\"\n"));
    EXPECT_EQ(Output("outv pray file \"Good-en.catalogue\" 7 1 outs read \"pray good\" 0"), "0yes");
    // The engine is shared with the tests that follow, so the file is removed and the catalogue
    // read again to give them the texts they expect.
    fs::remove(Folder("Catalogue") / "Good-en.catalogue");
    Output("reaf");
}

TEST_F(PrayScripts, InjectingChecksScriptsAndDependenciesBeforeInstalling) {
    // The two scripts give a different result in each order: set to 5 and then add 1 makes 6,
    // while the reverse ends at 5. The first also installs an event script, which can be asked for
    // separately.
    const std::string script1 = "setv game \"pray_injected\" 5\nscrp 1 2 30 1000\nouts \"event\"\nendm\n";
    const std::string script2 = "addv game \"pray_injected\" 1\n";
    // The texts are taken by value because the dependency's name is added to them. At most one
    // dependency is described, whatever count is passed.
    const auto agent = [](int count, std::vector<std::pair<std::string, std::string>> texts, int dependencies) {
        std::vector<std::pair<std::string, int>> integers = {
            {"Agent Type", 0}, {"Script Count", count}, {"Dependency Count", dependencies}};
        if (dependencies > 0) {
            integers.push_back({"Dependency Category 1", 1});
            texts.push_back({"Dependency 1", "inj dep.wav"});
        }
        return TagBlock(integers, texts);
    };
    // The agent "gap" counts three scripts and lacks the second, so a run that checked each script
    // only when reaching it would already have executed the first.
    Resources("inject.agents", PrayFileWriter()
                                   .Chunk("AGNT", "gap", agent(3, {{"Script 1", script1}, {"Script 3", script2}}, 0))
                                   .Chunk("AGNT", "whole", agent(2, {{"Script 1", script1}, {"Script 2", script2}}, 1))
                                   .Chunk("AGNT", "none", agent(0, {}, 0))
                                   .Chunk("FILE", "inj dep.wav", "RIFF"));
    // A dependency count but no dependency.
    Resources("inject2.agents",
              PrayFileWriter().Chunk("AGNT", "lacking",
                                     TagBlock({{"Agent Type", 0}, {"Script Count", 0}, {"Dependency Count", 1}}, {})));

    // Appended to a request, this shows whether script 1 or 2 has run (the game variable) and
    // whether the event script was installed. "0|0" means nothing was touched.
    const char* const probe = " outs \"|\" outv game \"pray_injected\" outs \"|\" outv sorq 1 2 30 1000";
    // The answer is -1 and the variable receives the name of the missing tag. The probe shows that
    // script 1 did not run although it is there.
    EXPECT_EQ(Output(std::string("outv pray injt \"gap\" 1 va00 outs \"|\" outs va00") + probe), "-1|Script 2|0|0");
    EXPECT_EQ(Output(std::string("outv pray injt \"lacking\" 1 va00 outs \"|\" outs va00") + probe),
              "-3|Failed Dependency Scan|0|0");
    // With 0 the agent is only checked: the answer is 0 for a complete agent, but no script runs
    // and its sound file is not written.
    EXPECT_EQ(Output(std::string("outv pray injt \"whole\" 0 va00") + probe), "0|0|0");
    EXPECT_FALSE(fs::exists(Folder("Sounds") / "inj dep.wav"));
    EXPECT_EQ(Output("outv pray injt \"none\" 1 va00"), "0");
    // The 6 shows that both scripts ran once and in order, and the final 1 that the event script
    // is now installed.
    EXPECT_EQ(Output(std::string("outv pray injt \"whole\" 1 va00") + probe), "0|6|1");
    EXPECT_EQ(ReadScriptFile(Folder("Sounds") / "inj dep.wav"), "RIFF");
}
