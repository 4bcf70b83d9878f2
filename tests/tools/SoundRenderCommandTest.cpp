// ombtool sound render, run as the separate program it is, over WAV files
// the tests write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/TempDir.h"
#include "support/WaveWriter.h"

namespace {

constexpr int kFramesPerTick = 1102;  // floor(1102.5): tick 1 starts at frame 1102

// Outcome of one run. status is -1 when the command did not exit normally, and samples stays empty
// when the run left no out.wav. Left and Right go through at(), so asking for a frame past the end
// throws instead of reading stray memory.
struct RenderResult {
    int status;
    std::string out, err;
    std::vector<std::int16_t> samples;  // left, right, left, ...

    int Left(int frame) const { return samples.at(2 * frame); }
    int Right(int frame) const { return samples.at(2 * frame + 1); }
    int Frames() const { return static_cast<int>(samples.size() / 2); }
    // The frames whose left sample is not silent.
    int SoundingFrames() const {
        // Counts by the left side alone, so a sound heard just on the right would count as
        // silence.
        int count = 0;
        for (int f = 0; f < Frames(); ++f)
            count += Left(f) != 0;
        return count;
    }
    // Frame of tick t's first frame: floor(1102.5 t).
    static int TickStart(int tick) { return 2205 * tick / 2; }
};

// Render and Run drive the tool through the shell inside m_dir. A test writes its sounds with
// Sound, hands Render the event lines, and compares the printed result lines and the samples. Runs
// within one test share the folder, so a later run overwrites the events, the output texts and the
// wave of the one before.
class SoundRender : public ::testing::Test {
protected:
    // The tool is started by std::system and inherits this process's environment, so the variable
    // has to be set here before the first run.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    void Sound(const std::string& name, const std::string& bytes) { m_dir.Write("Sounds/" + name, bytes); }

    // Runs "ombtool sound render OPTIONS Sounds TICKS out.wav events.txt"
    // (no events: the events from an empty standard input, as an empty file
    // is refused).
    RenderResult Render(int ticks, const std::string& events, const std::string& options = "") {
        // The paths are relative because Run changes into the test's folder first. Options stand
        // before the folder name, as in "render --cache 98 Sounds 4 out.wav".
        const std::string start = "render " + options + " Sounds " + std::to_string(ticks) + " out.wav";
        if (events.empty())
            return Run(start + " </dev/null");
        m_dir.Write("events.txt", events);
        return Run(start + " events.txt");
    }

    // Takes whatever follows "ombtool sound", so tests of bad usage can call it directly without
    // Render's fixed argument order.
    RenderResult Run(const std::string& args) {
        // Makes the Sounds folder exist even for a test that writes no sound.
        m_dir.Write("Sounds/.keep", "");
        // out.wav is deleted first: without that, a run that writes nothing would be judged by the
        // samples of an earlier run in the same test.
        const std::string command = "cd '" + m_dir.path().string() + "' && rm -f out.wav && '" + OMB_BIN_DIR +
                                    "/ombtool' sound " + args + " >out.txt 2>err.txt";
        // std::system returns a wait status rather than the exit code, so the code has to be taken
        // out with the wait macros.
        const int raw = std::system(command.c_str());
        RenderResult result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, m_dir.Read("out.txt"), m_dir.Read("err.txt"), {}};
        if (m_dir.Exists("out.wav"))
            result.samples = WaveSamples(m_dir.Read("out.wav"));
        return result;
    }

    TempDir m_dir;
};

TEST_F(SoundRender, WritesAWaveFileOfTheTicksFrames) {
    const RenderResult result = Render(3, "");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    const std::string file = m_dir.Read("out.wav");
    // 44 bytes of header, then 4 bytes a frame (two channels of 16 bits): 44 + 3307 x 4 = 13,272.
    ASSERT_EQ(file.size(), 44u + 3307u * 4u);  // floor(1102.5 x 3) frames
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    WaveSpec stereo;
    stereo.channels = 2;
    // Bytes 20 to 35 are the body of the format chunk: tag, channels, rate, byte rate, block
    // alignment and bits. They are compared with the header the test's own writer makes for a
    // stereo file.
    EXPECT_EQ(file.substr(20, 16), MakeWave(stereo, "").substr(20, 16));
    EXPECT_EQ(file.substr(36, 4), "data");
}

// Volume and pan are hundredths of a decibel, and a pan to one side lowers the other. With -600
// and 2500 the right side is 16384 x 10^(-600/2000) = 8211, and the left is 16384 x
// 10^(-3100/2000) = 462.
TEST_F(SoundRender, LevelsPansMixesAndResamples) {
    struct Case {
        const char* what;
        std::string file;
        std::string events;
        int left, right;
        int soundingFrames;  // -1: not checked
    };
    WaveSpec eightBit;
    eightBit.bits = 8;
    WaveSpec slow;
    slow.rate = 11025;
    WaveSpec stereo;
    stereo.channels = 2;
    // 400 stereo frames, each with 16384 on the left and 0 on the right, so a mix of the two sides
    // would show at once.
    std::string leftOnly;
    for (int i = 0; i < 400; ++i)
        leftOnly += Samples16(16384, 1) + Samples16(0, 1);
    // Two sounds of 16384 add up to 32768, one more than a 16-bit sample holds, and two of -30000
    // to -60000; both must stop at the limit and not wrap. The 8-bit value 192 lies 64 above the
    // middle of 128, and 64 x 256 = 16384.
    const Case cases[] = {
        {"full level, centre", ConstantWave(16384, 400), "0 effect aaaa 0 0 0\n", 16384, 16384, 400},
        {"quieter and to the right", ConstantWave(16384, 400), "0 effect aaaa 0 -600 2500\n", 462, 8211, -1},
        {"to the left", ConstantWave(16384, 400), "0 effect aaaa 0 -600 -2500\n", 8211, 462, -1},
        {"two at once clamp", ConstantWave(16384, 400), "0 effect aaaa 0 0 0\n0 effect aaaa 0 0 0\n", 32767, 32767,
         400},
        {"two negative at once clamp", ConstantWave(-30000, 400), "0 effect aaaa 0 0 0\n0 effect aaaa 0 0 0\n", -32768,
         -32768, 400},
        {"8-bit", MakeWave(eightBit, std::string(400, static_cast<char>(192))), "0 effect aaaa 0 0 0\n", 16384, 16384,
         400},
        {"11,025 Hz lasts twice the frames", MakeWave(slow, Samples16(16384, 400)), "0 effect aaaa 0 0 0\n", 16384,
         16384, 800},
        {"stereo keeps its sides", MakeWave(stereo, leftOnly), "0 effect aaaa 0 0 0\n", 16384, 0, 400},
    };
    // Two ticks are 2205 frames, so even the sound stretched to 800 frames ends inside the render
    // and its sounding frames can be counted in full.
    for (const Case& c : cases) {
        Sound("aaaa.wav", c.file);
        const RenderResult result = Render(2, c.events);
        ASSERT_EQ(result.status, 0) << c.what << result.err;
        // One unit of slack allows for rounding when the level is turned into a factor.
        EXPECT_NEAR(result.Left(0), c.left, 1) << c.what;
        EXPECT_NEAR(result.Right(0), c.right, 1) << c.what;
        if (c.soundingFrames >= 0)
            EXPECT_EQ(result.SoundingFrames(), c.soundingFrames) << c.what;
    }
}

// The fourth field of the event is the delay in ticks. With a delay of 1, frame 1101 is still
// silent and frame 1102, the first of tick 1, already carries the sound.
TEST_F(SoundRender, ADelayedSoundStartsInTheFramesOfItsTick) {
    Sound("aaaa.wav", ConstantWave(1000, 20000));
    const RenderResult result = Render(3, "0 effect aaaa 1 0 0\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // A result line holds the tick, the command and a code, where 0 means success. The line bears
    // the tick of the event, not the tick at which the delayed sound starts.
    EXPECT_EQ(result.out, "0 effect 0\n");
    EXPECT_EQ(result.Left(kFramesPerTick - 1), 0);
    EXPECT_EQ(result.Left(kFramesPerTick), 1000);
}

TEST_F(SoundRender, AFadeStepsAThirdOfAHundredthEachTickAndEndsOnTheSixteenth) {
    Sound("loop.wav", ConstantWave(16384, 1000));
    // The sound has 1000 frames but must still be heard at frame 2205, so it is started with a
    // last argument of 1, which makes it repeat. The 1 at the end of the stop asks for the fade.
    const RenderResult result = Render(22, "0 controlled loop 0 0 1\n2 stop 0 1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // A controlled sound prints its channel after the code; later events name the sound by that
    // channel, here 0.
    EXPECT_EQ(result.out, "0 controlled 0 0\n2 stop 0\n");
    EXPECT_EQ(result.Left(RenderResult::TickStart(1)), 16384);
    // The first step already applies in the tick of the stop: 16384 x 10^(-333/2000) = 11167.
    EXPECT_NEAR(result.Left(RenderResult::TickStart(2)), 11167, 1);  // -333
    EXPECT_NEAR(result.Left(RenderResult::TickStart(16)), 52, 1);    // -4995, the 15th tick of the fade
    // From tick 17 on the samples are exactly 0: the fade ends by stopping the channel, where a
    // mute leaves it running at a faint level.
    for (int tick = 17; tick < 22; ++tick)
        EXPECT_EQ(result.Left(RenderResult::TickStart(tick)), 0) << tick;
}

// Mute lowers the level by 200 a tick from tick 1 on, so tick 24 is at -4800 and tick 25 at the
// floor of -5000. There 16384 x 10^(-5000/2000) still gives 52, not silence.
TEST_F(SoundRender, MuteReachesTheFloorIn25TicksAndStaysThere) {
    Sound("loop.wav", ConstantWave(16384, 1000));
    const RenderResult result = Render(40, "0 controlled loop 0 0 1\n1 mute\n35 unmute\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "0 controlled 0 0\n1 mute 0\n35 unmute 0\n");
    EXPECT_NEAR(result.Left(RenderResult::TickStart(1)), 13014, 1);  // -200
    EXPECT_NEAR(result.Left(RenderResult::TickStart(24)), 65, 1);    // -4800
    for (int tick : {25, 30, 34})
        EXPECT_NEAR(result.Left(RenderResult::TickStart(tick)), 52, 1) << tick;
    // The sound went on underneath the mute, so unmuting brings it back without a new start: the
    // first step up is from -5000 to -4800, or 65.
    EXPECT_NEAR(result.Left(RenderResult::TickStart(35)), 65, 1);  // back up 200 a tick
}

// There are 32 channels. The refused 33rd sound gets code 3 in its result line.
TEST_F(SoundRender, The33rdSoundOfATickFindsNoChannelAndNothingStops) {
    Sound("aaaa.wav", ConstantWave(100, 2000));
    std::string events, expected;
    for (int i = 0; i < 33; ++i) {
        events += "0 effect aaaa 0 0 0\n";
        expected += i < 32 ? "0 effect 0\n" : "0 effect 3\n";
    }
    const RenderResult result = Render(2, events);
    ASSERT_EQ(result.status, 1) << result.err;  // the 33rd found no channel
    EXPECT_EQ(result.out, expected);
    // 32 sounds of 100 add up to 3200. The same sum at tick 1, within their 2000 frames, shows
    // that no playing sound was cut off to make room.
    EXPECT_EQ(result.Left(0), 3200);
    EXPECT_EQ(result.Left(RenderResult::TickStart(1)), 3200);
}

// Each sound holds 40,000 bytes of samples. Two fit into the cache given here and a third does
// not, and sounds that are playing are not thrown out for it. Once channel 0 is stopped, cccc
// loads and takes over that channel.
TEST_F(SoundRender, AFullCacheRefusesANewSoundUntilAPlayingOneStops) {
    for (const char* name : {"aaaa.wav", "bbbb.wav", "cccc.wav"})
        Sound(name, ConstantWave(10, 20000));
    const RenderResult result = Render(4,
                                       "0 controlled aaaa 0 0 1\n0 controlled bbbb 0 0 1\n1 controlled cccc 0 0 1\n"
                                       "2 stop 0 0\n2 controlled cccc 0 0 1\n",
                                       "--cache 98");
    ASSERT_EQ(result.status, 1) << result.err;  // a refused sound
    EXPECT_EQ(result.out, "0 controlled 0 0\n0 controlled 0 1\n1 controlled 3 -1\n2 stop 0\n2 controlled 0 0\n");
    // Two sounds of 10 are heard both times: aaaa with bbbb at tick 1, then bbbb with cccc at tick
    // 3.
    EXPECT_EQ(result.Left(RenderResult::TickStart(1)), 20);
    EXPECT_EQ(result.Left(RenderResult::TickStart(3)), 20);
}

TEST_F(SoundRender, ReadsTheFormatAndChunksItMayAndRefusesTheRest) {
    const std::string data = Samples16(1234, 300);
    // Two more bytes make the format chunk 18 long instead of 16.
    WaveSpec longFormat;
    longFormat.extraFormatBytes = std::string(2, '\0');
    WaveSpec withFact;
    withFact.chunksBeforeData = WaveChunk("fact", std::string(4, '\x2c'));
    WaveSpec factWithWrongLength;  // its length is never used: 8 bytes are skipped
    factWithWrongLength.chunksBeforeData = "fact" + std::string(4, '\x40') + std::string(4, '\0');
    WaveSpec withList;
    withList.chunksBeforeData = WaveChunk("LIST", "INFOISFT" + std::string(4, '\0'));
    WaveSpec floatFormat;
    floatFormat.formatTag = 3;
    WaveSpec threeChannels;
    threeChannels.channels = 3;
    WaveSpec twelveBits;
    twelveBits.bits = 12;
    WaveSpec rateZero;
    rateZero.rate = 0;
    // A mono 16-bit frame takes 2 bytes, so an alignment of 4 contradicts the other fields.
    WaveSpec badAlignment;
    badAlignment.blockAlignment = 4;
    WaveSpec claimsTooMuch;  // the data chunk claims more than the file holds
    claimsTooMuch.dataLengthField = 0x7FFFFFF0;
    // Refusals come in two kinds, both with code 3. A file whose layout cannot be followed is
    // refused quietly, while one that can be read but has an unplayable format also raises a
    // dialog that names its source.
    struct Case {
        const char* what;
        std::string file;
        int code;
        const char* dialogSource;  // null: no dialog
        int left;
    };
    const Case cases[] = {
        {"fmt length 18", MakeWave(longFormat, data), 0, nullptr, 1234},
        {"fact chunk", MakeWave(withFact, data), 0, nullptr, 1234},
        {"fact chunk of any length", MakeWave(factWithWrongLength, data), 0, nullptr, 1234},
        {"LIST before data", MakeWave(withList, data), 3, nullptr, 0},
        {"not RIFF", "RIFX" + MakeWave(WaveSpec{}, data).substr(4), 3, nullptr, 0},
        {"cut inside the header", MakeWave(WaveSpec{}, data).substr(0, 30), 3, nullptr, 0},
        {"format tag 3", MakeWave(floatFormat, data), 3, "SoundManager::OpenSound", 0},
        {"three channels", MakeWave(threeChannels, data), 3, "SoundManager::OpenSound", 0},
        {"12 bits", MakeWave(twelveBits, data), 3, "SoundManager::OpenSound", 0},
        {"rate 0", MakeWave(rateZero, data), 3, "SoundManager::OpenSound", 0},
        {"block alignment", MakeWave(badAlignment, data), 3, "SoundManager::OpenSound", 0},
        {"data length past the end", MakeWave(claimsTooMuch, data), 0, nullptr, 1234},
    };
    for (const Case& c : cases) {
        Sound("aaaa.wav", c.file);
        const RenderResult result = Render(1, "0 effect aaaa 0 0 0\n");
        // A refused sound makes the exit status 1, yet the wave is still written: the check of
        // Left(0) below finds silence there, not an empty result.
        ASSERT_EQ(result.status, c.code == 0 ? 0 : 1) << c.what << result.err;
        EXPECT_EQ(result.out, "0 effect " + std::to_string(c.code) + "\n") << c.what;
        if (c.dialogSource) {
            EXPECT_NE(result.err.find(std::string("Dialog: ")), std::string::npos) << c.what;
            EXPECT_NE(result.err.find(c.dialogSource), std::string::npos) << c.what << result.err;
            EXPECT_NE(result.err.find("format cannot be played"), std::string::npos) << c.what << result.err;
        } else {
            EXPECT_EQ(result.err.find("Dialog"), std::string::npos) << c.what << result.err;
        }
        EXPECT_EQ(result.Left(0), c.left) << c.what;
    }
}

// Each request first asks for the file's size and then still tries to open it, so two requests
// leave four reports. A refused controlled sound prints -1 where its channel would stand.
TEST_F(SoundRender, AMissingFileIsReportedByTheSizeQueryAndAgainByTheOpening) {
    const RenderResult result = Render(1, "0 effect nope 0 0 0\n0 controlled nope 0 0 0\n");
    ASSERT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "0 effect 3\n0 controlled 3 -1\n");
    std::vector<std::string> sources;
    // Collects the text from each "SoundLib::" to the end of its line, in the order printed, so a
    // missing, doubled or swapped report fails the comparison.
    for (std::size_t at = result.err.find("SoundLib::"); at != std::string::npos;
         at = result.err.find("SoundLib::", at + 1))
        sources.push_back(result.err.substr(at, result.err.find_first_of("\n", at) - at));
    const std::vector<std::string> expected = {"SoundLib::GetWaveSize", "SoundLib::OpenSound", "SoundLib::GetWaveSize",
                                               "SoundLib::OpenSound"};
    EXPECT_EQ(sources, expected) << result.err;
}

// Channels that cannot be steered give code 4, and the events after them are still carried out. A
// single refusal is enough for status 1, even though the last event succeeds.
TEST_F(SoundRender, ControlledChannelsAreSteeredAndStopped) {
    Sound("loop.wav", ConstantWave(16384, 1000));
    const RenderResult result = Render(4,
                                       "0 controlled loop 0 0 1\n1 update 0 -600 2500\n2 stop 0 0\n"
                                       "3 update 40 0 0\n3 stop -1 0\n3 volume -100\n",
                                       "");
    ASSERT_EQ(result.status, 1) << result.err;  // channels 40 and -1 are refused
    EXPECT_EQ(result.out, "0 controlled 0 0\n1 update 0\n2 stop 0\n3 update 4\n3 stop 4\n3 volume 0\n");
    EXPECT_NEAR(result.Left(RenderResult::TickStart(1)), 462, 1);
    EXPECT_NEAR(result.Right(RenderResult::TickStart(1)), 8211, 1);
    // A stop with a last argument of 0 has no fade: the first frame of its tick is already silent.
    EXPECT_EQ(result.Left(RenderResult::TickStart(2)), 0);
}

// Wrong arguments give 2 and a bad events file gives 1. Unlike a sound refused while rendering,
// neither leaves a wave, even when a valid line comes before the bad one, as in "0 mute" followed
// by "0 mute now".
TEST_F(SoundRender, BadUsageExitsWith2AndRefusedEventsWith1) {
    struct Case {
        std::string args, events;
        int status;
    } cases[] = {
        {"", "", 2},
        {"play Sounds 1 out.wav events.txt", "0 mute\n", 2},
        {"render Sounds x out.wav events.txt", "0 mute\n", 2},
        {"render --cache -1 Sounds 1 out.wav events.txt", "0 mute\n", 2},
        {"render Sounds 1 out.wav events.txt", "0 explode aaaa\n", 1},
        {"render Sounds 1 out.wav events.txt", "0 effect aaaa 0 0\n", 1},
        {"render Sounds 1 out.wav events.txt", "0 stop 0 2\n", 1},
        {"render Sounds 1 out.wav events.txt", "0 controlled aaaa 0 0 7\n", 1},
        {"render Sounds 1 out.wav events.txt", "x mute\n", 1},
        {"render Sounds 1 out.wav events.txt", "0 mute\n0 mute now\n", 1},
        {"render Sounds 1 out.wav missing.txt", "", 1},
    };
    for (const Case& c : cases) {
        // Written for the bad-usage cases too, so that their status comes from the arguments and
        // not from a missing events file.
        m_dir.Write("events.txt", c.events);
        const RenderResult result = Run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args << " / " << c.events;
        // The case of the missing file has no events, hence no line number to look for.
        if (c.status == 1 && !c.events.empty()) {
            EXPECT_NE(result.err.find("events.txt line "), std::string::npos) << result.err;
        }
        EXPECT_TRUE(result.samples.empty()) << c.args << " / " << c.events;
    }
}

}  // namespace
