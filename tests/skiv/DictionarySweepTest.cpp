// Every command and function of the dictionary, with plain and edge
// arguments and every kind of target, run as "execute" requests by the
// engine inside the test's process, each followed by a tick. Every line must
// end in a plain answer or in a run error that says what went wrong; the
// sanitizer build stops at the first report. A line may take at most
// kLineSeconds and raise the process's peak resident size by at most
// kLineGrowth, and a part of the sweep leave at most kPartGrowth more
// resident; a line that takes far longer, or memory far beyond that,
// stops the program with the line named (it cannot be interrupted).
//
// The lines are split by the first letter of their row's name into parts
// that CTest runs side by side. The lines that broke the engine before are
// kept as named cases of their own.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DictionarySweepLines.h"
#include "app/App.h"
#include "common/DirectoryTable.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "support/EngineRequestSuite.h"
#include "tools/demo_content/BallSprite.h"
#include "tools/demo_content/CreatureSprites.h"
#include "tools/demo_content/DemoGenome.h"
#include "tools/demo_content/DemoMusic.h"
#include "tools/demo_content/FontSprite.h"

namespace fs = std::filesystem;
namespace sweep = dictionary_sweep;
using engine_game::DemoGame;

namespace {

// The bounds every line is held to.
constexpr double kLineSeconds = 3.0;
constexpr long kLineGrowth = 64L << 20;
// What a whole part of the sweep may leave resident: the sanitizers keep
// freed memory aside for a while, up to 256 MB.
constexpr long kPartGrowth = 384L << 20;
// Past these a line is taken as hung or as taking memory without end.
constexpr double kHungSeconds = 60.0;
constexpr long kRunawayGrowth = 2L << 30;

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// A line's text as a report shows it: the long string named, not written.
std::string Shown(const std::string& text) {
    std::string shown = text;
    const std::string& long_ = sweep::LongString();
    for (std::size_t at = shown.find(long_); at != std::string::npos; at = shown.find(long_, at))
        shown.replace(at, long_.size(), "\"<100000 x>\"");
    return shown;
}

// Watches the line being run from a thread of its own, and ends the
// program, naming the line, when it runs past kHungSeconds or the resident
// size grows past kRunawayGrowth.
class Watchdog {
public:
    Watchdog() : m_thread([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Begin(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_line = line;
        m_start = std::chrono::steady_clock::now();
        m_base = ResidentBytes();
        m_running = true;
    }
    void End() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(20));
            if (!m_running)
                continue;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
            const long growth = ResidentBytes() - m_base;
            if (seconds > kHungSeconds || growth > kRunawayGrowth) {
                // On standard output: standard error may be passing
                // through a thread that the abort stops.
                std::printf("dictionary sweep: the line ran %.1f s and grew the resident size by %ld MB: %s\n", seconds,
                            growth >> 20, Shown(m_line).c_str());
                std::fflush(stdout);
                std::abort();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_running = false;
    std::string m_line;
    std::chrono::steady_clock::time_point m_start;
    long m_base = 0;
    std::thread m_thread;
};

class DictionarySweep : public engine_game::EngineRequestSuite<DictionarySweep> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbSweep", [](DemoGame& demo) { WriteContent(demo); });
        if (!engine)
            return;
        watchdog = std::make_unique<Watchdog>();
        Output("setv game \"engine_creature_template_size_in_mb\" 0");
        Tidy();
    }

    static void TearDownTestSuite() {
        watchdog.reset();
        EngineRequestSuite::TearDownTestSuite();
    }

    // The demo's ball, genomes, creature body files and music.
    static void WriteContent(DemoGame& demo) {
        namespace dc = demo_content;
        const auto write = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
            std::ofstream(demo.Folder(folder) / name, std::ios::binary) << bytes;
        };
        write("Images", "ball.s16", dc::MakeBallSprite());
        write("Images", "Chars.s16", dc::MakeFontSprite());
        write("Sounds", "music.mng", dc::MakeMusicFile());
        for (const dc::genome::GenomeFile& file : dc::genome::GenomeFiles())
            write("Genetics", file.name, dc::genome::MakeGenome(file.tint).File());
        for (int genusSexDigit : {0, 4})
            for (int age = 0; age < dc::creature::kAges; ++age)
                for (int part = 0; part < dc::creature::kPartCount; ++part) {
                    const dc::creature::PartFiles files = dc::creature::MakePart(part, genusSexDigit, age);
                    const std::string token = dc::creature::Token(part, genusSexDigit, age);
                    write("Images", token + ".C16", files.sprite);
                    write("Body Data", token + ".ATT", files.attachments);
                }
    }

    // After each line (and at the start): what the line made is killed, all
    // but the pointer and the two agents the lines share, and the world made
    // to run on; the creature and the simple agent are made again when a
    // line killed them or the creature died.
    static void Tidy() {
        const std::string creatureWord = "agnt " + std::to_string(creature);
        const std::string simpleWord = "agnt " + std::to_string(simpleAgent);
        const std::string lost =
            Execute("wpau 0 enum 0 0 0 doif targ ne " + creatureWord + " and targ ne " + simpleWord +
                    " kill targ endi next seta va00 " + creatureWord +
                    " doif va00 eq null outs \"c\" else targ va00 doif dead ne 0 outs \"c\" endi endi doif " +
                    simpleWord + " eq null outs \"s\" endi")
                .out;
        if (lost.find('c') != std::string::npos)
            creature = std::atoi(Output("new: simp 1 1 1 \"ball\" 12 0 500 seta va00 targ "
                                        "gene load va00 1 \"demo_amber\" new: crea 4 va00 1 1 1 kill va00 "
                                        "outv unid")
                                     .c_str());
        if (lost.find('s') != std::string::npos)
            simpleAgent = std::atoi(Output("new: simp 2 3 4 \"ball\" 12 0 500 mvto 200 200 outv unid").c_str());
        prefix = sweep::Prefix(creature, simpleAgent);
    }

    // Runs one script, after the prefix, as an execute request followed by
    // ticks; the failure it showed, or "" when none.
    std::string Run(const std::string& script, int ticks = 1) {
        const std::string source = prefix + script;
        {
            Orderiser orderiser;
            std::unique_ptr<MacroScript> compiled(orderiser.Compile(source.c_str()));
            if (!compiled)
                return "the line does not compile: " + orderiser.GetErrorText();
        }
        const long peakBefore = PeakResidentBytes();
        watchdog->Begin(script);
        const auto start = std::chrono::steady_clock::now();
        engine_game::ToolResult result{-1, std::string()};
        std::string thrown;
        try {
            result = Execute(source);
            Step(ticks);
        } catch (const std::exception& error) {
            thrown = error.what();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        watchdog->End();
        const long growth = PeakResidentBytes() - peakBefore;
        slowest = std::max(slowest, seconds);
        std::string failure;
        if (!thrown.empty())
            failure = "the engine let an exception out: " + thrown;
        else if (result.exitCode != 0 && result.exitCode != 1)
            failure = "result code " + std::to_string(result.exitCode);
        else if (result.exitCode == 1 && result.out.empty())
            failure = "a run error without a message";
        else if (seconds > kLineSeconds)
            failure = "took " + std::to_string(seconds) + " s";
        else if (growth > kLineGrowth)
            failure = "raised the peak resident size by " + std::to_string(growth >> 20) + " MB";
        lastReply = result.out;
        lastCode = result.exitCode;
        Tidy();
        return failure;
    }

    static inline int creature = 0;
    static inline int simpleAgent = 0;
    static inline std::string prefix;
    static inline std::unique_ptr<Watchdog> watchdog;
    static inline double slowest = 0;
    std::string lastReply;
    int lastCode = 0;
};

// A part of the sweep: the rows whose names begin with a letter from first
// to last.
struct Part {
    char first;
    char last;
};

void PrintTo(const Part& part, std::ostream* out) { *out << part.first << " to " << part.last; }

class DictionarySweepPart : public DictionarySweep, public ::testing::WithParamInterface<Part> {};

TEST_P(DictionarySweepPart, EndsInAnAnswerOrARunErrorWithAMessage) {
    // Everything the lines may write lies in the test's own copy of the game.
    for (int index = 0; index < NUMBER_OF_DIRECTORIES; ++index) {
        const fs::path folder = theApp().GetDirectory(index);
        EXPECT_TRUE(folder.string().starts_with(demo->root.string())) << folder;
    }
    std::vector<sweep::Line> lines;
    for (const sweep::Row& row : sweep::Rows()) {
        const char first = row.name[0] == '_' ? row.name[1] : row.name[0];
        if (first >= GetParam().first && first <= GetParam().last)
            sweep::AddLines(row, lines);
    }
    ASSERT_FALSE(lines.empty());

    slowest = 0;
    const long residentBefore = ResidentBytes();
    std::vector<std::string> failures;
    int runErrors = 0;
    for (const sweep::Line& line : lines) {
        const std::string script = "targ " + line.target + " " + line.statement;
        const std::string failure = Run(script);
        runErrors += lastCode == 1;
        if (!failure.empty())
            failures.push_back(line.row + ": " + failure + ": " + Shown(script) + "\n  " + Shown(lastReply));
    }
    const long residentGrowth = ResidentBytes() - residentBefore;
    std::printf("%zu lines, %d of them run errors, the slowest %.2f s; the resident size grew by %ld MB\n",
                lines.size(), runErrors, slowest, residentGrowth >> 20);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    EXPECT_LE(residentGrowth, kPartGrowth);
}

std::string PartName(const ::testing::TestParamInfo<Part>& info) {
    return std::string(1, info.param.first) + "to" + std::string(1, info.param.last);
}

const Part kParts[] = {{'A', 'C'}, {'D', 'F'}, {'G', 'H'}, {'I', 'L'}, {'M', 'O'},
                       {'P', 'P'}, {'Q', 'R'}, {'S', 'S'}, {'T', 'Z'}};

INSTANTIATE_TEST_SUITE_P(Rows, DictionarySweepPart, ::testing::ValuesIn(kParts), PartName);

// No row of the dictionary falls between the parts, and each part's lines
// compile (the parts check that again line by line).
TEST(DictionarySweepLines, EveryRowFallsInAPart) {
    SKIVDescription::RegisterTables();
    const std::vector<sweep::Row> rows = sweep::Rows();
    ASSERT_GT(rows.size(), 500u);
    for (const sweep::Row& row : rows) {
        const char first = row.name[0] == '_' ? row.name[1] : row.name[0];
        int parts = 0;
        for (const Part& part : kParts)
            parts += first >= part.first && first <= part.last;
        EXPECT_EQ(parts, 1) << row.name;
    }
}

// A line that broke the engine before, with what must hold after it.
struct NamedCase {
    const char* name;
    std::string line;
    int ticks = 1;            // ticks stepped after the line
    const char* before = "";  // a request served first ("scrp ...\n...")
    const char* check = "";   // a script whose output must then be expected
    const char* expected = "";
    const char* neverSaid = "";  // a text the reply and the engine must not give
};

const NamedCase kNamedCases[] = {
    {"GeneLoadIntoASlotThatCannotBeHeld", "new: simp 2 80 1 \"ball\" 4 0 1000 gene load targ 2147483647 \"demo_amber\"",
     1, "", "outs \"alive\"", "alive"},
    {"HistFindFromTheLastIndex", "outv hist find \"no-such-moniker\" 5 2147483647"},
    {"HistFinrFromTheLastIndex", "outv hist finr \"no-such-moniker\" 5 -2147483648"},
    {"SkivRunningItself",
     "sets game \"rq\" \"outs skiv 0 0 0 0 game \\\"rq\\\" 0 0 va01\" outs skiv 0 0 0 0 game \"rq\" 0 0 va01"},
    {"ContinueAfterARunErrorGoesOnWithTheNextInstruction",
     "new: simp 2 75 1 \"ball\" 4 0 1000 mesg wrt+ targ 1001 0 0 0", 3,
     "scrp 2 75 1 1001\nmesg writ _p1_ 4 setv game \"after\" 7", "outv game \"after\"", "7",
     "The script's code holds an unknown operand."},
    {"WearSetNumberAtTheTop", "rtar 4 0 0 wear 1 2147483647 1"},
    {"BodySetNumberAtTheTop", "rtar 4 0 0 body 2147483647 1"},
    {"LineFromTheLowestCoordinate",
     "new: simp 3 99 77 \"ball\" 4 0 2000 setv va00 -2147483647 subv va00 1 line va00 1 1 1 1 1 1 1 1", 2},
    {"TrckAtTheLowestPercentage", "setv va00 -2147483647 subv va00 1 trck pntr va00 1 1 1", 2},
    {"HairAtTheLowest", "rtar 4 0 0 setv va00 -2147483647 subv va00 1 hair va00"},
    {"SnapCentredAtTheTop", "snap \"a\" 2147483647 1 100 100 100", 2},
    {"SnapCentredAtTheBottom", "snap \"b\" -2147483648 -2147483648 100 100 100", 2},
    {"StrkWithTheLowestLatency", "setv va00 -2147483647 subv va00 1 strk va00 \"Busy\"", 60},
    {"AgesAtTheTop", "rtar 4 0 0 ages 2147483647", 2},
    {"DocaAtTheTop", "doca 2147483647"},
    {"NewSimpWithTheMostImages", "new: simp 3 99 77 \"ball\" 2147483647 0 2000"},
    {"NewCompWithTheMostImages", "new: comp 3 99 77 \"ball\" 2147483647 0 2000"},
    {"NewVhclWithTheMostImages", "new: vhcl 3 99 77 \"ball\" 2147483647 0 2000"},
    {"DivvOfTheLowestByMinusOne", "setv va00 -2147483648 divv va00 -1", 1, "", "", "", "Division by zero."},
    {"ModvOfTheLowestByMinusOne", "setv va00 -2147483648 modv va00 -1", 1, "", "", "", "Division by zero."},
    // Each phrase a creature hears is looked up only when it could be a word.
    {"OrdrWithALongTextWithoutBlanks", "ordr writ va96 " + sweep::LongString()},
    {"OrdrToAllWithALongTextWithoutBlanks", "targ va98 ordr tact " + sweep::LongString()},
    {"MapdBeyondAGridThatCanBeHeld", "mapd 2147483647 2147483647 outv mapw", 1, "", "mapd 65536 2147483647 outv mapw",
     "8000"},
};

void PrintTo(const NamedCase& c, std::ostream* out) { *out << c.name; }

class DictionarySweepNamed : public DictionarySweep, public ::testing::WithParamInterface<NamedCase> {};

TEST_P(DictionarySweepNamed, EndsInAnAnswerOrARunErrorWithAMessage) {
    const NamedCase& c = GetParam();
    if (*c.before) {
        const engine_game::ToolResult before = engine_game::RunRequestTool(*demo, c.before);
        ASSERT_EQ(before.exitCode, 0) << before.out;
    }
    const std::string outputBefore = demo->EngineOutput();
    const std::string script = "targ null " + c.line;
    EXPECT_EQ(Run(script, c.ticks), "") << Shown(lastReply);
    if (*c.check)
        EXPECT_EQ(Output(std::string(c.check)), c.expected);
    if (*c.neverSaid) {
        EXPECT_EQ(lastReply.find(c.neverSaid), std::string::npos) << lastReply;
        EXPECT_EQ(demo->EngineOutput().find(c.neverSaid, outputBefore.size()), std::string::npos)
            << demo->EngineOutput().substr(outputBefore.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DictionarySweepNamed, ::testing::ValuesIn(kNamedCases),
                         [](const ::testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); });

}  // namespace
