// Music in the running engine: the headless engine plays through SDL's disk
// audio driver into a file, with a music file of ours in its Sounds folder;
// the track names of the map and MIDI are driven through ombtool request.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/MidiSynth.h"
#include "support/EngineAudio.h"
#include "support/EngineRequestSuite.h"
#include "support/MidiFileWriter.h"
#include "support/OmbtoolRun.h"
#include "support/WaveWriter.h"

using engine_game::DemoGame;
using engine_game::SkivText;
using engine_game::ToolResult;

namespace {

constexpr std::int16_t kTrackLevel = 1234;

}  // namespace

class EngineMusic : public engine_game::EngineRequestSuite<EngineMusic> {
protected:
    static void SetUpTestSuite() {
        StartEngineProgram("OmbMusic", [](DemoGame& demo) {
            output = demo.root / "audio.raw";
            engine_game::SendAudioTo(demo, output);
            const std::filesystem::path sounds = demo.Folder("Sounds");
            std::ofstream(sounds / "calm.wav", std::ios::binary) << ConstantWave(kTrackLevel, 22050);
            std::ofstream(sounds / "music.txt") << "Track(Calm) { FadeIn(0) LoopLayer(L) { Wave(calm) Rate(0) } }";
            std::ofstream(sounds / "tune.mid", std::ios::binary) << midi_writer::OneNote();
            const ombtool_run::Result packed =
                ombtool_run::Run("mng pack music.txt calm.wav music.mng", ombtool_run::Options().In(sounds.string()));
            ASSERT_EQ(packed.status, 0) << packed.err;
        });
    }

    // The samples of at least this many frames more.
    static std::vector<std::int16_t> Next(std::size_t frames) {
        static engine_game::AudioFollower audio(output);
        return audio.Next(frames);
    }
    static bool Silent(const std::vector<std::int16_t>& samples) {
        for (std::int16_t s : samples)
            if (s != 0)
                return false;
        return true;
    }

    static inline std::filesystem::path output;
};

// In the order written: MIDI while the generated music has no track yet,
// then the track the metaroom names.

TEST_F(EngineMusic, RoomAndMetaroomTracksAndTheMidiCommand) {
    ToolResult r = Execute("rmsc 100 50 \"Storm\" outs rmsc 100 50");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "Storm");
    r = Execute("rclr 100 50 outs rmsc 100 50");
    EXPECT_EQ(r.out, "none");
    for (const char* script : {"rmsc 100000 100000 \"x\"", "outs rmsc 100000 100000", "rclr 100000 100000",
                               "mmsc 100000 100000 \"x\"", "outs mmsc 100000 100000", "mclr 100000 100000"}) {
        r = Execute(script);
        EXPECT_EQ(r.exitCode, 1) << script;
        EXPECT_NE(r.out.find(SkivText(38)), std::string::npos) << script << ": " << r.out;
    }
    r = Execute("rmsc 100 50 \"\"");
    EXPECT_EQ(r.exitCode, 0) << r.out;

    r = Execute("midi \"\"");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    r = Execute("midi \"nosuch\"");
    EXPECT_EQ(r.exitCode, 1);
    const std::string text = SkivText(116);
    EXPECT_NE(r.out.find(text.substr(0, text.find("%s")) + "nosuch.mid"), std::string::npos) << r.out;
}

TEST_F(EngineMusic, AMidiNoteIsHeardUntilTheEmptyNameStopsIt) {
    if (MidiSynth::FindSoundfont().empty())
        GTEST_SKIP() << "no General MIDI soundfont on this machine";
    EXPECT_TRUE(Silent(Next(2205)));
    ASSERT_EQ(Execute("midi \"tune\"").exitCode, 0);
    EXPECT_FALSE(Silent(Next(11025)));
    ASSERT_EQ(Execute("midi \"\"").exitCode, 0);
    Next(2205);
    EXPECT_TRUE(Silent(Next(4410)));
}

TEST_F(EngineMusic, TheTrackTheMetaroomNamesIsHeard) {
    ToolResult r = Execute("mmsc 100 50 \"Calm\" outs mmsc 100 50");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, "Calm");
    // The world chooses its music every 20 ticks; a busy machine may take
    // a while over them.
    bool started = false;
    for (int wait = 0; wait < 40 && !started; ++wait)
        started = !Silent(Next(2205));
    ASSERT_TRUE(started) << "nothing was heard";
    Next(2205);
    const std::vector<std::int16_t> heard = Next(4410);
    ASSERT_FALSE(heard.empty());
    for (std::int16_t s : heard)
        ASSERT_EQ(s, kTrackLevel);
}
