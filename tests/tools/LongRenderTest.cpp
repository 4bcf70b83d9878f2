// Renderings longer than memory should hold: sound render and mng render
// write as they render, refuse at once a length a WAV file cannot hold, and
// fail cleanly, their private folders removed, when their output is closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/OmbtoolRun.h"
#include "support/TempDir.h"
#include "support/WaveWriter.h"

#if defined(__SANITIZE_ADDRESS__)
#define OMB_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMB_TEST_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

#ifdef OMB_TEST_SANITIZED
// The sanitizers' allocator keeps freed memory and a shadow of what is used:
// the peak is then theirs, not the tool's.
constexpr bool kPeakIsTheTools = false;
#else
constexpr bool kPeakIsTheTools = true;
#endif

constexpr long kMostPeakKilobytes = 100 * 1024;
// An hour at 22,050 frames a second of two 16-bit samples, and the header.
constexpr std::uintmax_t kBytesOfAnHour = 44 + 22050ull * 3600 * 4;

// A rendering subcommand: its words for a length and an output.
struct Renderer {
    const char* name;
    std::vector<std::string> (*words)(const std::string& length, const std::string& out);
    const char* anHour;               // the length of an hour
    std::vector<std::string> beyond;  // lengths a WAV file cannot hold
};

const Renderer kRenderers[] = {
    {"sound render",
     [](const std::string& length, const std::string& out) {
         return std::vector<std::string>{"sound", "render", "Sounds", length, out, "events.txt"};
     },
     "72000",
     {"973916", "2000000000"}},
    {"mng render",
     [](const std::string& length, const std::string& out) {
         return std::vector<std::string>{"mng", "render", "t.mng", "Calm", length, out};
     },
     "3600",
     {"48696", "999999999999"}},
};

class LongRender : public ::testing::Test {
protected:
    void SetUp() override {
        // A looping sound that plays throughout, and a track of a loop.
        m_dir.Write("Sounds/loop.wav", ConstantWave(16384, 22050));
        m_dir.Write("events.txt", "0 controlled loop 0 0 1\n");
        m_dir.Write("w.wav", ConstantWave(16384, 16384));
        m_dir.Write("t.txt", "Track(Calm) { FadeIn(0) LoopLayer(L) { Wave(w) Volume(0.5) Rate(0) } }");
        const ombtool_run::Result packed =
            ombtool_run::Run("mng pack t.txt w.wav t.mng", ombtool_run::Options().In(m_dir.path()));
        ASSERT_EQ(packed.status, 0) << packed.err;
        fs::create_directory(m_dir.path() / "tmp");
    }

    // Runs the tool in the test's folder, its temporary folder one of the
    // test's own, standard output on output.
    ombtool_run::Started Start(const std::vector<std::string>& args, int output = -1) {
        return ombtool_run::Start(args, m_dir.path(), {"TMPDIR=" + (m_dir / "tmp")}, output, m_dir / "err.txt");
    }
    ombtool_run::Ended Run(const std::vector<std::string>& args) { return ombtool_run::Wait(Start(args)); }

    // What the tool left in its temporary folder.
    std::vector<std::string> Leftovers() const { return SortedNames(m_dir.path() / "tmp"); }

    TempDir m_dir;
};

}  // namespace

// An hour of sound is some 318 MB of WAV file; written as it is rendered it
// never needs more than a little of it in memory.
TEST_F(LongRender, AnHourIsWrittenAsItIsRenderedInLittleMemory) {
    if (!kPeakIsTheTools)
        GTEST_SKIP() << "under the sanitizers the peak memory is their allocator's, not the tool's";
    for (const Renderer& renderer : kRenderers) {
        SCOPED_TRACE(renderer.name);
        const std::string out = m_dir / "hour.wav";
        const ombtool_run::Ended ended = Run(renderer.words(renderer.anHour, out));
        ASSERT_EQ(ended.status, 0) << ended.err;
        EXPECT_LT(ended.peakKilobytes, kMostPeakKilobytes);
        ASSERT_EQ(fs::file_size(out), kBytesOfAnHour);
        // The sound lasts to the last frame.
        std::ifstream file(out, std::ios::binary);
        file.seekg(-4, std::ios::end);
        char last[4] = {};
        file.read(last, sizeof last);
        EXPECT_TRUE(last[0] != 0 || last[1] != 0);
        fs::remove(out);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

TEST_F(LongRender, ALengthBeyondAWaveFileIsRefusedAtOnceNamingTheOutput) {
    for (const Renderer& renderer : kRenderers) {
        for (const std::string& length : renderer.beyond) {
            SCOPED_TRACE(std::string(renderer.name) + " " + length);
            const ombtool_run::Ended ended = Run(renderer.words(length, "long.wav"));
            EXPECT_EQ(ended.status, 1);
            EXPECT_NE(ended.err.find("long.wav: " + length), std::string::npos) << ended.err;
            EXPECT_NE(ended.err.find("a WAV file holds at most"), std::string::npos) << ended.err;
            // Refused before anything was rendered or held.
            if (kPeakIsTheTools)
                EXPECT_LT(ended.peakKilobytes, kMostPeakKilobytes);
            EXPECT_FALSE(m_dir.Exists("long.wav"));
            EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        }
    }
}

// An output whose reader has gone (as in "ombtool ... | head -c 100") is a
// write error: exit status 1, no death by SIGPIPE, the private registry
// folder removed all the same.
TEST_F(LongRender, AnOutputClosedEarlyFailsTheSubcommandAndLeavesNoFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::size_t readFirst;  // bytes read before the reader goes; 0: gone before the start
    };
    const std::vector<Case> cases = {
        {"mng render to standard output", kRenderers[1].words("60", "/dev/stdout"), 100},
        {"sound render to standard output", kRenderers[0].words("1200", "/dev/stdout"), 100},
        {"a listing", {"mng", "dump", "t.mng"}, 0},
        {"help", {"help"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        if (c.readFirst == 0)
            ::close(ends[0]);
        const ombtool_run::Started started = Start(c.args, ends[1]);
        ::close(ends[1]);
        if (c.readFirst > 0) {
            std::size_t got = 0;
            char buffer[100];
            for (ssize_t n; got < c.readFirst && (n = ::read(ends[0], buffer, sizeof buffer - got)) > 0;)
                got += static_cast<std::size_t>(n);
            EXPECT_EQ(got, c.readFirst);
            ::close(ends[0]);
        }
        const ombtool_run::Ended ended = ombtool_run::Wait(started);
        EXPECT_EQ(ended.signal, 0) << strsignal(ended.signal);
        EXPECT_EQ(ended.status, 1) << ended.err;
        EXPECT_FALSE(ended.err.empty());
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}
