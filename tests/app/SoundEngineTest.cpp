// Sound in the running engine: the engine program runs headless on a copy of
// the demo game with SDL's disk audio driver, so what it plays lands in a
// file; requests go through ombtool request.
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

#include "support/EngineAudio.h"
#include "support/EngineRequestSuite.h"
#include "support/SpriteWriter.h"
#include "support/WaveWriter.h"

using engine_game::DemoGame;
using engine_game::SkivText;
using engine_game::ToolResult;

namespace {

constexpr int kSoundSamples = 2000;

// Samples that are all different and none silent.
std::int16_t SampleAt(int i) { return static_cast<std::int16_t>(1000 + 7 * i); }

// Where the first frame that is not silent starts; the size when none is.
std::size_t FirstSoundAt(const std::vector<std::int16_t>& samples) {
    std::size_t first = 0;
    while (first + 1 < samples.size() && samples[first] == 0 && samples[first + 1] == 0)
        first += 2;
    return first + 1 < samples.size() ? first : samples.size();
}

}  // namespace

class SoundEngine : public engine_game::EngineRequestSuite<SoundEngine> {
protected:
    static void SetUpTestSuite() {
        StartEngineProgram("OmbSound", [](DemoGame& demo) {
            output = demo.root / "audio.raw";
            engine_game::SendAudioTo(demo, output);
            std::string samples;
            for (int i = 0; i < kSoundSamples; ++i)
                PutLe(samples, static_cast<std::uint16_t>(SampleAt(i)), 2);
            std::ofstream(demo.Folder("Sounds") / "beep.wav", std::ios::binary) << MakeWave(WaveSpec{}, samples);
            std::ofstream(demo.Folder("Images") / "dot.s16", std::ios::binary)
                << sprite_writer::MakeS16(1, {sprite_writer::Filled(4, 4, 0x7FFF)});
        });
    }

    static inline std::filesystem::path output;
};

TEST_F(SoundEngine, SoundCommandsCheckTheirTargetAndFile) {
    const ToolResult missing = Execute("new: simp 1 2 3 \"dot\" 1 0 500 snde \"nosnd\"");
    EXPECT_EQ(missing.exitCode, 1);
    const std::string text = SkivText(116);
    EXPECT_NE(missing.out.find(text.substr(0, text.find("%s")) + "nosnd.wav"), std::string::npos) << missing.out;
    const ToolResult present = Execute("new: simp 1 2 3 \"dot\" 1 0 500 snde \"beep\"");
    EXPECT_EQ(present.exitCode, 0) << present.out;
    EXPECT_EQ(present.out, "");
    const ToolResult noTarget = Execute("targ null snde \"beep\"");
    EXPECT_EQ(noTarget.exitCode, 1);
    EXPECT_NE(noTarget.out.find(SkivText(7)), std::string::npos) << noTarget.out;
}

TEST_F(SoundEngine, AnAgentAtTheViewsCentreIsHeardUnchangedAndOffScreenNothing) {
    engine_game::AudioFollower audio(output);
    audio.Next(2205);  // past any sound of an earlier test
    audio.Skip();
    ToolResult result = Execute("new: simp 1 2 4 \"dot\" 1 0 500 mvto 100000 100000 snde \"beep\"");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    audio.WaitUntil([](const std::vector<std::int16_t>& samples) { return samples.size() >= 2 * 4410; });
    result = Execute("new: simp 1 2 5 \"dot\" 1 0 500 setv va00 cmrx setv va01 cmry mvto va00 va01 snde \"beep\"");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    // The whole sound and a while after it.
    const std::vector<std::int16_t> written = audio.WaitUntil([](const std::vector<std::int16_t>& samples) {
        const std::size_t first = FirstSoundAt(samples);
        return first < samples.size() && samples.size() - first >= 2 * (kSoundSamples + 4410);
    });
    const std::size_t first = FirstSoundAt(written);
    ASSERT_LT(first + 2 * kSoundSamples, written.size()) << "nothing was heard";
    for (int i = 0; i < kSoundSamples; ++i) {
        ASSERT_EQ(written[first + 2 * i], SampleAt(i)) << i;
        ASSERT_EQ(written[first + 2 * i + 1], SampleAt(i)) << i;
    }
    for (std::size_t i = first + 2 * kSoundSamples; i < written.size(); ++i)
        ASSERT_EQ(written[i], 0) << i;
}
