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
// that CTest runs side by side. One part also runs through the engine
// program's shared-memory block, as an outside tool sends it, and one as
// event scripts of an agent, where OWNR is set. The lines that broke the
// engine before are kept as named cases of their own.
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
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "platform/RequestClient.h"
#include "common/DirectoryTable.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVMachine.h"
#include "support/EngineRequestSuite.h"
#include "tools/demo_content/BallSprite.h"
#include "tools/demo_content/CreatureSprites.h"
#include "tools/demo_content/DemoGenome.h"
#include "tools/demo_content/DemoMusic.h"
#include "tools/demo_content/FontSprite.h"

#if defined(__SANITIZE_ADDRESS__)
#define OMB_SWEEP_HEAP_BYTES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMB_SWEEP_HEAP_BYTES 1
#endif
#endif
#ifdef OMB_SWEEP_HEAP_BYTES
#include <sanitizer/allocator_interface.h>
#endif

namespace fs = std::filesystem;
namespace sweep = dictionary_sweep;
using engine_game::DemoGame;

namespace {

// The bounds every line is held to.
constexpr double kLineSeconds = 3.0;
constexpr long kLineGrowth = 64L << 20;
// What a whole part of the sweep may leave behind: resident memory, or
// under the sanitizers the bytes their allocator holds for the program (the
// freed memory they keep aside for a while is not the engine's). An engine
// program reached through its block is measured by its resident size, with
// that quarantine's 256 MB added under the sanitizers.
constexpr long kPartGrowth = 384L << 20;
#ifdef OMB_SWEEP_HEAP_BYTES
constexpr long kQuarantine = 256L << 20;
#else
constexpr long kQuarantine = 0;
#endif
// Past these a line is taken as hung or as taking memory without end.
constexpr double kHungSeconds = 60.0;
constexpr long kRunawayGrowth = 2L << 30;

long ResidentBytes(pid_t process = 0) {
    std::ifstream statm(process ? "/proc/" + std::to_string(process) + "/statm" : std::string("/proc/self/statm"));
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The most a process has held resident.
long PeakResidentBytes(pid_t process = 0) {
    if (!process) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss * 1024L;
    }
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::atol(line.c_str() + 6) * 1024L;
    return 0;
}

// What the engine holds, as a part's growth is measured: see kPartGrowth.
long HeldBytes(pid_t process) {
#ifdef OMB_SWEEP_HEAP_BYTES
    if (!process)
        return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#endif
    return ResidentBytes(process);
}

// The message of a run error's reply, without the excerpt of the source
// that ends it (" [" and the source's start, or " ... " and 20 bytes of it,
// before "{@}"); the whole reply when it holds no excerpt.
std::string RunErrorMessage(const std::string& reply, const std::string& source) {
    constexpr std::size_t kBefore = 20;
    const std::size_t mark = reply.rfind("{@}");
    if (mark == std::string::npos)
        return reply;
    std::size_t start = std::string::npos;
    if (mark >= kBefore + 5 && reply.compare(mark - kBefore - 5, 5, " ... ") == 0)
        start = mark - kBefore - 5;
    for (std::size_t length = 0; start == std::string::npos && length < kBefore && length + 2 <= mark; ++length)
        if (reply.compare(mark - length - 2, 2, " [") == 0 &&
            reply.compare(mark - length, length, source, 0, length) == 0)
            start = mark - length - 2;
    if (start == std::string::npos)
        return reply;
    std::string message = reply.substr(0, start);
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message;
}

// The size of what the engine has written so far, and what it wrote past
// a size: only the new part is read, for the output grows with every line.
std::uintmax_t OutputSize(const engine_game::DemoGame& demo) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(demo.root / "engine.out", error);
    return error ? 0 : size;
}
std::string OutputSince(const engine_game::DemoGame& demo, std::uintmax_t size) {
    std::ifstream in(demo.root / "engine.out", std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of the run errors an engine reported in output, as its dialog
// writes them: what follows the line that names the agent, up to the
// excerpt or the line that dates the report.
std::vector<std::string> ReportedRunErrors(const std::string& output, const std::string& source) {
    std::vector<std::string> messages;
    const std::string header = theCatalogue().Get("runtime_error", runtimeErrorUniqueId);
    for (std::size_t at = output.find(header); at != std::string::npos; at = output.find(header, at + 1)) {
        const std::size_t begin = output.find('\n', at);
        if (begin == std::string::npos)
            break;
        const std::size_t end = output.find("\n\n", begin + 1);
        messages.push_back(RunErrorMessage(
            output.substr(begin + 1, end == std::string::npos ? std::string::npos : end - begin - 1), source));
    }
    return messages;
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

// How a part's lines reach the engine.
enum class Way {
    Served,        // as requests served in the test's process
    ThroughBlock,  // by the engine program, through its shared-memory block
    Owned,         // as event scripts of the simple agent, with OWNR set
};

// The engine program, paused, reached as an outside tool reaches it: each
// request through the block (the mutex taken, the request and its state
// written, the engine woken, the reply read), each tick run by "dbg: tock"
// and seen done through ETIK.
class BlockEngine : public engine_game::EngineBackEnd {
public:
    explicit BlockEngine(engine_game::DemoGame& demo) : m_game(demo.game), m_process(demo.Start()) {
        if (m_process && Request("execute\ndbg: paws").exitCode != 0)
            Stop();
    }
    ~BlockEngine() override { Stop(); }
    bool Running() const { return m_process != 0; }
    pid_t Process() const { return m_process; }

    engine_game::ToolResult Request(const std::string& request) override {
        constexpr int kTimeoutMs = 60000;
        const platform::RequestOutcome outcome = platform::SendRequest(m_game, request, kTimeoutMs);
        if (outcome.status != platform::RequestOutcome::Status::Answered)
            return {2, outcome.error, std::string()};
        return {outcome.resultCode, outcome.reply};
    }
    void Tick() override {
        const int before = TickCount();
        if (Request("execute\ndbg: tock").exitCode != 0)
            return;
        // The tick runs on the engine's own loop; wait for it, but not for
        // ever: a line that hangs the engine is the watchdog's to name.
        while (TickCount() == before && Running())
            std::this_thread::yield();
    }

private:
    int TickCount() {
        const engine_game::ToolResult result = Request("execute\noutv etik");
        if (result.exitCode != 0)
            return -1;
        return std::atoi(result.out.c_str());
    }
    void Stop() {
        if (m_process)
            engine_game::DemoGame::Stop(m_process);
        m_process = 0;
    }

    std::string m_game;
    pid_t m_process = 0;
};

class DictionarySweep : public engine_game::EngineRequestSuite<DictionarySweep> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbSweep", [](DemoGame& demo) { WriteContent(demo); });
        if (!engine)
            return;
        watchdog = std::make_unique<Watchdog>();
        Prepare();
    }

    static void TearDownTestSuite() {
        watchdog.reset();
        EndBlockEngine();
        EngineRequestSuite::TearDownTestSuite();
    }

    // The engine's settings for the sweep, and the agents it shares.
    static void Prepare() {
        Output("setv game \"engine_creature_template_size_in_mb\" 0");
        agents = {};
        Tidy();
    }

    // From here on, the lines go to an engine program of a game of its own
    // through its block; false when it did not start.
    static bool StartBlockEngine() {
        servedDemo = demo;
        servedAgents = agents;
        blockDemo = new DemoGame("OmbSweepBlock" + std::to_string(getpid()));
        WriteContent(*blockDemo);
        auto block = std::make_unique<BlockEngine>(*blockDemo);
        const bool running = block->Running();
        engineProcess = block->Process();
        blockDemo->inProcess = std::move(block);
        demo = blockDemo;
        if (running)
            Prepare();
        return running;
    }
    static void EndBlockEngine() {
        if (!blockDemo)
            return;
        demo = servedDemo;
        agents = servedAgents;
        prefix = sweep::Prefix(agents);
        delete blockDemo;
        blockDemo = nullptr;
        engineProcess = 0;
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

    // A creature made from the demo's genome; attributes other than 0 are
    // set on it.
    static int MakeCreature(int attributes) {
        std::string script =
            "new: simp 1 1 1 \"ball\" 12 0 500 seta va00 targ "
            "gene load va00 1 \"demo_amber\" new: crea 4 va00 1 1 1 kill va00 ";
        if (attributes)
            script += "attr " + std::to_string(attributes) + " ";
        return std::atoi(Output(script + "outv unid").c_str());
    }

    // After each line (and at the start): what the line made is killed, all
    // but the pointer and the agents the lines share, and the world made
    // to run on; the creatures and the simple agent are made again when a
    // line killed them or a creature died.
    static void Tidy() {
        const auto word = [](int id) { return "agnt " + std::to_string(id); };
        const auto lost = [](const std::string& variable, const char* letter) {
            return " seta va00 " + variable + " doif va00 eq null outs \"" + letter +
                   "\" else targ va00 doif dead ne 0 outs \"" + letter + "\" endi endi";
        };
        const std::string missing =
            Execute("wpau 0 enum 0 0 0 doif targ ne " + word(agents.creature) + " and targ ne " +
                    word(agents.looseCreature) + " and targ ne " + word(agents.simpleAgent) + " kill targ endi next" +
                    lost(word(agents.creature), "c") + lost(word(agents.looseCreature), "l") + " doif " +
                    word(agents.simpleAgent) + " eq null outs \"s\" endi")
                .out;
        if (missing.find('c') != std::string::npos)
            agents.creature = MakeCreature(0);
        // Neither colliding with walls nor under physics: it goes where its
        // velocity takes it.
        constexpr int kNoCollisions = 2;
        if (missing.find('l') != std::string::npos)
            agents.looseCreature = MakeCreature(kNoCollisions);
        if (missing.find('s') != std::string::npos)
            agents.simpleAgent = std::atoi(Output("new: simp 2 3 4 \"ball\" 12 0 500 mvto 200 200 outv unid").c_str());
        prefix = sweep::Prefix(agents);
    }

    // Runs one script, after the prefix, as an execute request (or, with
    // way Owned, as the simple agent's event script) followed by ticks; the
    // failure it showed, or "" when none.
    std::string Run(const std::string& script, int ticks = 1, Way way = Way::Served) {
        const std::string source = prefix + script;
        {
            Orderiser orderiser;
            std::unique_ptr<MacroScript> compiled(orderiser.Compile(source.c_str()));
            if (!compiled)
                return "the line does not compile: " + orderiser.GetErrorText();
        }
        const long peakBefore = PeakResidentBytes(engineProcess);
        const std::uintmax_t outputBefore = OutputSize(*demo);
        watchdog->Begin(script);
        const auto start = std::chrono::steady_clock::now();
        engine_game::ToolResult result{-1, std::string(), std::string()};
        std::string thrown;
        try {
            if (way == Way::Owned) {
                result = RunOwned(source);
            } else {
                result = Execute(source);
                Step(ticks);
            }
        } catch (const std::exception& error) {
            thrown = error.what();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        watchdog->End();
        const long growth = PeakResidentBytes(engineProcess) - peakBefore;
        slowest = std::max(slowest, seconds);
        std::string failure;
        if (!thrown.empty())
            failure = "the engine let an exception out: " + thrown;
        else if (result.exitCode != 0 && result.exitCode != 1)
            failure = "result code " + std::to_string(result.exitCode) + ": " + result.out;
        else if (way != Way::Owned && result.exitCode == 1 && RunErrorMessage(result.out, source).empty())
            failure = "a run error without a message";
        else if (seconds > kLineSeconds)
            failure = "took " + std::to_string(seconds) + " s";
        else if (growth > kLineGrowth)
            failure = "raised the peak resident size by " + std::to_string(growth >> 20) + " MB";
        const std::string held = way == Way::Owned ? OwnedSource(source) : source;
        if (failure.empty())
            for (const std::string& message : ReportedRunErrors(OutputSince(*demo, outputBefore), held))
                if (message.empty())
                    failure = "an agent's run error without a message";
        lastReply = result.out;
        lastCode = result.exitCode;
        Tidy();
        return failure;
    }

    // A line as the simple agent's event script: run whole as it starts.
    static std::string OwnedSource(const std::string& source) { return "inst " + source; }

    // The source installed as the simple agent's script for an event of
    // its own, run when the agent gets that message: the result code is 1
    // when it ended in a run error, and the reply is what the engine wrote.
    static engine_game::ToolResult RunOwned(const std::string& source) {
        constexpr int kEvent = 1000;
        const std::string classifier = "2 3 4 " + std::to_string(kEvent);
        const engine_game::ToolResult installed =
            engine_game::RunRequestTool(*demo, "scrp " + classifier + "\n" + OwnedSource(source));
        if (installed.exitCode != 0)
            return installed;
        const std::uintmax_t outputBefore = OutputSize(*demo);
        Output("mesg writ agnt " + std::to_string(agents.simpleAgent) + " " + std::to_string(kEvent));
        // The message is delivered on the next tick, and the script runs
        // whole as it starts.
        constexpr int kTicks = 2;
        Step(kTicks);
        const std::string output = OutputSince(*demo, outputBefore);
        const std::vector<std::string> errors = ReportedRunErrors(output, OwnedSource(source));
        return {errors.empty() ? 0 : 1, errors.empty() ? std::string() : output, std::string()};
    }

    static inline sweep::SharedAgents agents;
    static inline std::string prefix;
    static inline std::unique_ptr<Watchdog> watchdog;
    static inline double slowest = 0;
    static inline DemoGame* servedDemo = nullptr;
    static inline sweep::SharedAgents servedAgents;
    static inline DemoGame* blockDemo = nullptr;
    static inline pid_t engineProcess = 0;
    std::string lastReply;
    int lastCode = 0;
};

// A part of the sweep: the rows whose names begin with a letter from first
// to last, sent to the engine one way.
struct Part {
    char first;
    char last;
    Way way = Way::Served;
};

const char* WayName(Way way) {
    switch (way) {
    case Way::ThroughBlock: return "ThroughTheBlock";
    case Way::Owned: return "AsEventScripts";
    default: return "";
    }
}

void PrintTo(const Part& part, std::ostream* out) { *out << part.first << " to " << part.last << WayName(part.way); }

class DictionarySweepPart : public DictionarySweep, public ::testing::WithParamInterface<Part> {};

TEST_P(DictionarySweepPart, EndsInAnAnswerOrARunErrorWithAMessage) {
    const Way way = GetParam().way;
    if (way == Way::ThroughBlock)
        ASSERT_TRUE(StartBlockEngine()) << demo->EngineOutput();
    // Everything the lines may write lies in the test's own copy of the game.
    for (int index = 0; way != Way::ThroughBlock && index < NUMBER_OF_DIRECTORIES; ++index) {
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
    const long heldBefore = HeldBytes(engineProcess);
    std::vector<std::string> failures;
    int runErrors = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const sweep::Line& line : lines) {
        const std::string script = "targ " + line.target + " " + line.statement;
        const std::string failure = Run(script, 1, way);
        runErrors += lastCode == 1;
        if (!failure.empty())
            failures.push_back(line.row + ": " + failure + ": " + Shown(script) + "\n  " + Shown(lastReply));
    }
    const long growth = HeldBytes(engineProcess) - heldBefore;
    const long bound = kPartGrowth + (engineProcess ? kQuarantine : 0);
    std::printf("%zu lines, %d of them run errors, in %.1f s, the slowest %.2f s; the engine's %s grew by %ld MB\n",
                lines.size(), runErrors,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), slowest,
                kQuarantine && !engineProcess ? "heap" : "resident size", growth >> 20);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
    EXPECT_LE(growth, bound);
    EndBlockEngine();
}

std::string PartName(const ::testing::TestParamInfo<Part>& info) {
    return std::string(1, info.param.first) + "to" + std::string(1, info.param.last) + WayName(info.param.way);
}

// Every row falls in one of these, served in the test's process.
const Part kParts[] = {{'A', 'C'}, {'D', 'F'}, {'G', 'H'}, {'I', 'L'}, {'M', 'O'},
                       {'P', 'P'}, {'Q', 'R'}, {'S', 'S'}, {'T', 'Z'}};
// And these again, the other ways.
const Part kOtherWays[] = {{'Q', 'R', Way::ThroughBlock}, {'A', 'C', Way::Owned}};

INSTANTIATE_TEST_SUITE_P(Rows, DictionarySweepPart, ::testing::ValuesIn(kParts), PartName);
INSTANTIATE_TEST_SUITE_P(OtherWays, DictionarySweepPart, ::testing::ValuesIn(kOtherWays), PartName);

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

// The message of a run error's reply is told apart from the excerpt of the
// source that follows it, so that a run error with an empty message is seen.
TEST(DictionarySweepLines, RunErrorMessageLeavesTheExcerptOut) {
    const std::string shortSource = "targ null setv va00 posx";
    const std::string longSource = "setv va00 1 setv va01 2 setv va02 3 targ null setv va00 posx setv va03 4";
    for (const std::string& source : {shortSource, longSource})
        for (int position : {0, 10, static_cast<int>(source.find("posx")), static_cast<int>(source.size())})
            for (const std::string message : {"", "The target agent (TARG) is missing or dead.", "a\nb"}) {
                std::ostringstream reply;
                reply << message;
                WriteSourceExcerpt(reply, position, source);
                EXPECT_EQ(RunErrorMessage(reply.str(), source), message) << reply.str();
                std::ostringstream reported;
                reported << message << '\n';
                WriteSourceExcerpt(reported, position, source);
                EXPECT_EQ(RunErrorMessage(reported.str(), source), message) << reported.str();
            }
    EXPECT_EQ(RunErrorMessage("No excerpt at all", shortSource), "No excerpt at all");
}

// A line that broke the engine before, with what must hold after it.
struct NamedCase {
    const char* name;
    std::string line;
    int ticks = 1;            // ticks stepped after the line
    const char* before = "";  // a request served first ("scrp ...\n...")
    const char* check = "";   // a script whose output must then be expected
    const char* expected = "";
    const char* neverSaid = "";   // a text the reply and the engine must not give
    const char* alsoBefore = "";  // a second request served first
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
    // The agent waits for y's animation to end; y ends itself first, and
    // the run error is answered by going on: with the next instruction.
    {.name = "BlockedCommandWhoseTargetDied",
     .line = "setv game \"s1\" 0 setv game \"s2\" 0 new: simp 2 79 1 \"ball\" 12 0 500 "
             "anim [0 1 2 3 4 5 6 7 8 9 10 11 0 1 2 3 4 5 6 7 8 9 10 11 0 1 2 3 4 5 6 7 8 9 10 11] tick 3 "
             "seta game \"y\" targ new: simp 2 78 1 \"ball\" 4 0 1000 mesg writ targ 1000",
     .ticks = 8,
     .before = "scrp 2 78 1 1000\ntarg game \"y\" over setv game \"s1\" 1 setv game \"s2\" 2",
     .check = "outv game \"s1\" outv game \"s2\"",
     .expected = "12",
     .alsoBefore = "scrp 2 79 1 9\nkill ownr"},
    // Moving at the lowest velocity a float holds as an integer, with
    // nothing to stop it, for three seconds.
    {"VelocityAtTheLowestWithoutCollisions", "targ va94 velo va90 va90", 60, "",
     "enum 4 0 0 doif attr eq 2 and posx ge -536870912 and posx le 536870912 and posy ge -536870912 and posy le "
     "536870912 outs \"within\" endi next",
     "within"},
    {"MapdBeyondAGridThatCanBeHeld", "mapd 2147483647 2147483647 outv mapw", 1, "", "mapd 65536 2147483647 outv mapw",
     "8000"},
};

void PrintTo(const NamedCase& c, std::ostream* out) { *out << c.name; }

class DictionarySweepNamed : public DictionarySweep, public ::testing::WithParamInterface<NamedCase> {};

TEST_P(DictionarySweepNamed, EndsInAnAnswerOrARunErrorWithAMessage) {
    const NamedCase& c = GetParam();
    for (const char* request : {c.before, c.alsoBefore}) {
        if (!*request)
            continue;
        const engine_game::ToolResult before = engine_game::RunRequestTool(*demo, request);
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
