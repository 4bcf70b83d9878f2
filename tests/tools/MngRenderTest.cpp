// ombtool mng render: what a track of a music file plays, frame by frame,
// through the music sound manager on memory output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/MusicScriptScrambling.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"
#include "support/WaveWriter.h"

namespace {

using Result = ombtool_run::Result;

constexpr std::size_t kWaveSamples = 16384;

// Frames up to tick t: floor(1102.5 t).
std::size_t FrameOfTick(std::size_t tick) { return 2205 * tick / 2; }

class MngRender : public ::testing::Test {
protected:
    // A wave of one value, named name.wav.
    void Wave(const std::string& name, std::int16_t value) {
        m_dir.Write(name + ".wav", ConstantWave(value, kWaveSamples));
    }
    // Packs script with the waves (names without ".wav") into file.
    void Pack(const std::string& file, const std::string& script, const std::vector<std::string>& waves) {
        m_dir.Write(file + ".txt", script);
        std::string args = "mng pack " + file + ".txt";
        for (const std::string& wave : waves)
            args += " " + wave + ".wav";
        const Result r = ombtool_run::Run(args + " " + file, ombtool_run::Options().In(m_dir.path()));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    Result Render(const std::string& args) {
        return ombtool_run::Run("mng render " + args, ombtool_run::Options().In(m_dir.path()));
    }
    // The rendering's samples, left and right interleaved; fails the test
    // when the render failed.
    std::vector<std::int16_t> Rendered(const std::string& args, std::size_t seconds) {
        const Result r = Render(args + " o.wav");
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::int16_t> samples = WaveSamples(m_dir.Read("o.wav"));
        EXPECT_EQ(samples.size(), 22050 * 2 * seconds);
        return samples;
    }
    // Both sides of every frame from tick first up to tick last (exclusive).
    static std::vector<std::int16_t> Ticks(const std::vector<std::int16_t>& samples, std::size_t first,
                                           std::size_t last) {
        return {samples.begin() + 2 * FrameOfTick(first), samples.begin() + 2 * FrameOfTick(last)};
    }

    TempDir m_dir;
};

std::string RenderUint32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

}  // namespace

TEST_F(MngRender, AHalfVolumeLoopHoldsItsLevelOnBothSidesInEveryFrame) {
    Wave("w", 16384);
    Pack("t.mng", "Track(Calm) { FadeIn(0) LoopLayer(L) { Wave(w) Volume(0.5) Rate(0) } }", {"w"});
    const std::vector<std::int16_t> samples = Rendered("t.mng Calm 2", 2);
    std::size_t off = 0;
    for (std::int16_t s : samples)
        if (s < 3036 || s > 3038)
            ++off;
    EXPECT_EQ(off, 0u);
    // The same seed plays the same frames.
    EXPECT_EQ(Rendered("--seed 1 t.mng 't.mng\\Calm' 2", 2), samples);
}

TEST_F(MngRender, FadesAndTrackRequestsAtLaterTicks) {
    Wave("a", 16384);
    Wave("b", -8192);
    Pack("t.mng",
         "Track(A) { FadeIn(2) FadeOut(1) LoopLayer(L) { Wave(a) Rate(0) } }\r\n"
         "Track(B) { FadeIn(0) FadeOut(1) LoopLayer(L) { Wave(b) Rate(0) } }",
         {"a", "b"});
    const std::vector<std::int16_t> s = Rendered("--at 60 B --at 100 Silence t.mng A 10", 10);
    // Half the volume at 1 s, the whole from 2 s.
    for (std::int16_t v : Ticks(s, 19, 20))
        EXPECT_NEAR(v, 3037, 6);
    for (std::int16_t v : Ticks(s, 41, 60))
        ASSERT_EQ(v, 16384);
    // A fades out over its second; only then does B begin.
    std::size_t firstOfB = 0;
    for (std::size_t i = 2 * FrameOfTick(60); i < 2 * FrameOfTick(100) && firstOfB == 0; ++i)
        if (s[i] < 0)
            firstOfB = i;
    ASSERT_NE(firstOfB, 0u);
    EXPECT_NEAR(static_cast<double>(firstOfB / 2), static_cast<double>(FrameOfTick(80)), 1102.5 * 1.5);
    for (std::size_t i = 2 * FrameOfTick(60); i < firstOfB; ++i)
        ASSERT_GE(s[i], 0) << i;
    for (std::size_t i = firstOfB; i < 2 * FrameOfTick(100); ++i)
        ASSERT_LT(s[i], 0) << i;
    // Silence: B fades over its second and nothing plays after.
    for (std::int16_t v : Ticks(s, 140, 200))
        ASSERT_EQ(v, 0);
}

TEST_F(MngRender, MoodLetsAConditionalVoiceIn) {
    Wave("v", 1000);
    Pack("t.mng",
         "Track(T) { FadeIn(0) AleotoricLayer(L) { Interval(100) Voice { Wave(v) Condition(Mood, 0.52, 1) } } }",
         {"v"});
    const std::vector<std::int16_t> moody = Rendered("--mood 1 t.mng T 1", 1);
    std::size_t first = 0;
    while (first < moody.size() && moody[first] == 0)
        ++first;
    EXPECT_EQ(first / 2, FrameOfTick(10));
    for (std::int16_t v : Rendered("--threat 1 t.mng T 1", 1))
        ASSERT_EQ(v, 0);
}

TEST_F(MngRender, ARequestForAnotherFileRestartsTheWaveNumbersAndFlushesTheCache) {
    Wave("p", 1000);
    Wave("q", 2000);
    Wave("r", -3000);
    Pack("t.mng",
         "Track(First) { FadeIn(0) FadeOut(0.5) LoopLayer(L) { Wave(p) Rate(0) } }\n"
         "Track(Calm) { FadeIn(0) LoopLayer(L) { Wave(q) Rate(0) } }",
         {"p", "q"});
    Pack("other.mng", "Track(Calm) { FadeIn(0) LoopLayer(L) { Wave(r) Rate(0) } }", {"r"});
    const std::vector<std::int16_t> s = Rendered("--at 20 'other.mng\\Calm' t.mng First 3", 3);
    for (std::int16_t v : Ticks(s, 0, 20))
        ASSERT_EQ(v, 1000);
    // Wave 0 of the other file, not wave 0 of the first still in the cache.
    for (std::int16_t v : Ticks(s, 50, 60))
        ASSERT_EQ(v, -3000);
}

TEST_F(MngRender, BrokenFilesFailTheLoadOrPlayNothing) {
    const std::string script = "Track(T) { FadeIn(0) LoopLayer(L) { Wave(w) Rate(0) } }";
    std::string scrambled = script;
    UnscrambleMusicScript(scrambled.data(), scrambled.size());
    // A script block of 0xFFFFFFFF bytes.
    m_dir.Write("long.mng", RenderUint32(0) + RenderUint32(12) + RenderUint32(0xFFFFFFFFu) + scrambled);
    Result r = Render("long.mng T 1 o.wav");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
    EXPECT_EQ(Render("missing.mng T 1 o.wav").status, 1);
    // A script error.
    m_dir.Write("bad.mng", RenderUint32(0) + RenderUint32(12) + RenderUint32(5) + "Track");
    EXPECT_EQ(Render("bad.mng T 1 o.wav").status, 1);

    // Wave 0's data lies past the end of the file.
    const std::string header =
        RenderUint32(0) + RenderUint32(20) + RenderUint32(static_cast<std::uint32_t>(scrambled.size()));
    m_dir.Write("far.mng", header + RenderUint32(0xFFFFFF00u) + RenderUint32(16) + scrambled);
    for (std::int16_t v : Rendered("far.mng T 1", 1))
        ASSERT_EQ(v, 0);

    EXPECT_EQ(Render("t.mng T").status, 2);
    EXPECT_EQ(Render("--seed x t.mng T 1 o.wav").status, 2);
}
