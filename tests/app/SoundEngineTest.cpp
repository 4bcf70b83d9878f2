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

#include "common/Catalogue.h"
#include "support/EngineGame.h"
#include "support/SpriteWriter.h"
#include "support/WaveWriter.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

namespace {

constexpr int kSoundSamples = 2000;

std::string SkivText(int index) {
    static Catalogue catalogue = [] {
        Catalogue c;
        c.ReadFile(std::string(OMB_SOURCE_DIR) + "/content/demo/Catalogue/Script-en.catalogue");
        return c;
    }();
    return catalogue.Get("skiv", index);
}

// Samples that are all different and none silent.
std::int16_t SampleAt(int i) { return static_cast<std::int16_t>(1000 + 7 * i); }

}  // namespace

class SoundEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        demo = new DemoGame("OmbSound" + std::to_string(getpid()));
        output = demo->root / "audio.raw";
        demo->environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output.string()};
        std::string samples;
        for (int i = 0; i < kSoundSamples; ++i) PutLe(samples, static_cast<std::uint16_t>(SampleAt(i)), 2);
        std::ofstream(demo->Folder("Sounds") / "beep.wav", std::ios::binary) << MakeWave(WaveSpec{}, samples);
        std::ofstream(demo->Folder("Images") / "dot.s16", std::ios::binary)
            << sprite_writer::MakeS16(1, {sprite_writer::Filled(4, 4, 0x7FFF)});
        engine = demo->Start();
    }
    static void TearDownTestSuite() {
        if (engine) DemoGame::Stop(engine);
        delete demo;
    }
    void SetUp() override { ASSERT_NE(engine, 0) << demo->EngineOutput(); }

    static ToolResult Execute(const std::string& script) { return RunRequestTool(*demo, "execute\n" + script); }

    // The frames written so far: left and right samples.
    static std::vector<std::int16_t> Written() {
        std::ifstream in(output, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                                   static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
        return samples;
    }
    // Waits until the file holds at least this many more frames.
    static void WaitForFrames(std::size_t frames) {
        const std::size_t target = Written().size() / 2 + frames;
        for (int i = 0; i < 200 && Written().size() / 2 < target; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    static DemoGame* demo;
    static pid_t engine;
    static std::filesystem::path output;
};
DemoGame* SoundEngine::demo = nullptr;
pid_t SoundEngine::engine = 0;
std::filesystem::path SoundEngine::output;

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
    WaitForFrames(2205);
    const std::size_t before = Written().size();
    ToolResult result = Execute("new: simp 1 2 4 \"dot\" 1 0 500 mvto 100000 100000 snde \"beep\"");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    WaitForFrames(4410);
    result = Execute("new: simp 1 2 5 \"dot\" 1 0 500 setv va00 cmrx setv va01 cmry mvto va00 va01 snde \"beep\"");
    ASSERT_EQ(result.exitCode, 0) << result.out;
    WaitForFrames(kSoundSamples + 4410);
    const std::vector<std::int16_t> written = Written();
    std::size_t first = before;
    while (first + 1 < written.size() && written[first] == 0 && written[first + 1] == 0) first += 2;
    ASSERT_LT(first + 2 * kSoundSamples, written.size()) << "nothing was heard";
    for (int i = 0; i < kSoundSamples; ++i) {
        ASSERT_EQ(written[first + 2 * i], SampleAt(i)) << i;
        ASSERT_EQ(written[first + 2 * i + 1], SampleAt(i)) << i;
    }
    for (std::size_t i = first + 2 * kSoundSamples; i < written.size(); ++i) ASSERT_EQ(written[i], 0) << i;
}
