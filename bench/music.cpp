// The generated music's tick and its load. One music update of a track of 8
// aleatoric layers of 16 voices with 4 conditions each, playing through the
// music sound manager on memory output, next to the update of an idle sound
// manager; one update of a track that plays, at every update, effects of
// 40,000 stages (far apart, or a second apart, which keeps its layer at its
// limit of waiting stages); and parsing a 1 MB script (both passes) next to
// two plain lexer passes over it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/DirectoryTable.h"
#include "common/RuntimeRandom.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/MngLexer.h"
#include "sound/MusicManager.h"
#include "sound/MusicScriptScrambling.h"
#include "sound/SoundManager.h"

namespace {

constexpr int kLayers = 8;
constexpr int kVoices = 16;
constexpr int kWaves = 4;
constexpr std::size_t kScriptBytes = 1 << 20;
// Frames of one tick, rendered every so many updates so that waves end.
constexpr int kFramesPerTick = 1102;
constexpr int kUpdatesPerRender = 20;

void AppendUint32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// Short waves of 16-bit mono samples, as a music file stores them (a WAV
// file less its first 16 bytes).
std::string StoredWave(std::int16_t value, int samples) {
    std::string format;
    AppendUint32(format, 16);
    format += std::string("\x01\x00\x01\x00", 4);
    AppendUint32(format, 22050);
    AppendUint32(format, 44100);
    format += std::string("\x02\x00\x10\x00", 4);
    std::string data = "data";
    AppendUint32(data, static_cast<std::uint32_t>(2 * samples));
    for (int i = 0; i < samples; ++i) {
        data += static_cast<char>(value & 0xFF);
        data += static_cast<char>((value >> 8) & 0xFF);
    }
    return format + data;
}

// The header, the wave table, the scrambled script and the waves.
std::string MusicFile(const std::string& script) {
    std::string waves[kWaves];
    for (int i = 0; i < kWaves; ++i)
        waves[i] = StoredWave(static_cast<std::int16_t>(100 * (i + 1)), 2000);
    const std::uint32_t scriptOffset = 12 + 8 * kWaves;
    std::string out;
    AppendUint32(out, kWaves);
    AppendUint32(out, scriptOffset);
    AppendUint32(out, static_cast<std::uint32_t>(script.size()));
    std::uint32_t at = scriptOffset + static_cast<std::uint32_t>(script.size());
    for (const std::string& wave : waves) {
        AppendUint32(out, at);
        AppendUint32(out, static_cast<std::uint32_t>(wave.size()));
        at += static_cast<std::uint32_t>(wave.size());
    }
    std::string scrambled = script;
    UnscrambleMusicScript(scrambled.data(), scrambled.size());
    out += scrambled;
    for (const std::string& wave : waves)
        out += wave;
    return out;
}

// 8 aleatoric layers of 16 voices, each voice with 4 conditions on the mood,
// the threat and the layer's variables, some through an effect.
std::string BusyTrack() {
    std::string script = "Effect(Echo) { Stage { } Stage { Volume(0.5) Pan(Random(-1, 1)) } }\n";
    script += "Track(Busy) { FadeIn(1) BeatLength(0.25) Variable(Level, 0.5)\n";
    script += "  Update { Level = SineWave(BarCount, 8) }\n";
    for (int layer = 0; layer < kLayers; ++layer) {
        script += "  AleotoricLayer(L" + std::to_string(layer) + ") { Interval(0.3) Variable(Turn, 0)\n";
        script += "    Update { Turn = Add(Turn, 1) }\n";
        for (int voice = 0; voice < kVoices; ++voice) {
            script += "    Voice { Wave(w" + std::to_string(voice % kWaves) + ")";
            if (voice % 4 == 0)
                script += " Effect(Echo)";
            script += " Condition(Mood, 0, 1) Condition(Threat, 0, 1) Condition(Turn, 0, 1000000)";
            script += " Condition(Level, -1, 1) }\n";
        }
        script += "  }\n";
    }
    return script + "}\n";
}

// Updates of track, loaded from a music file of script, through the music
// sound manager on memory output.
void UpdateTrack(benchmark::State& state, const std::string& script, const std::string& track) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("omb_bench_music_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "music.mng", std::ios::binary) << MusicFile(script);
    theDirectoryTable().SetDirectory(SOUNDS_DIR, folder.string());
    OfflineAudioOutput output;
    std::unique_ptr<SoundManager> saved = std::move(theMusicSoundManager);
    theMusicSoundManager = std::make_unique<SoundManager>(output);
    theMusicSoundManager->SetMaxCacheSize(1024);
    {
        MusicManager music;
        if (!music.LoadScrambled())
            state.SkipWithError("the music file did not load");
        SeedRuntimeRandom(1);
        music.RequestPlay();
        music.SetMoodAndThreat(0.5f, 0.5f);
        music.RequestTrack(track);
        int sinceRender = 0;
        for (auto _ : state) {
            music.Update();
            if (++sinceRender == kUpdatesPerRender) {
                state.PauseTiming();
                theMusicSoundManager->Update();
                output.Render(kFramesPerTick);
                sinceRender = 0;
                state.ResumeTiming();
            }
        }
    }
    theMusicSoundManager = std::move(saved);
    std::filesystem::remove_all(folder);
}

void MusicUpdate(benchmark::State& state) { UpdateTrack(state, BusyTrack(), "Busy"); }
BENCHMARK(MusicUpdate);

// Two layers that play at every update through effects of 40,000 stages:
// one a hundred million seconds apart, none of which wait, one a second
// apart, which keep its layer at its limit.
void ManyStagesUpdate(benchmark::State& state) {
    constexpr int kStages = 40000;
    std::string far, near;
    for (int i = 0; i < kStages; ++i) {
        far += "Stage { Delay(100000000) } ";
        near += "Stage { Delay(1) } ";
    }
    const std::string script = "Effect(Far) { " + far + "}\nEffect(Near) { " + near +
                               "}\nTrack(Many) { FadeIn(0) "
                               "AleotoricLayer(F) { Effect(Far) Interval(0) Voice { Wave(w0) } } "
                               "AleotoricLayer(N) { Effect(Near) Interval(0) Voice { Wave(w1) } } }";
    UpdateTrack(state, script, "Many");
}
BENCHMARK(ManyStagesUpdate);

void IdleSoundManagerUpdate(benchmark::State& state) {
    OfflineAudioOutput output;
    SoundManager manager(output);
    manager.SetMaxCacheSize(1024);
    for (auto _ : state)
        manager.Update();
}
BENCHMARK(IdleSoundManagerUpdate);

// Whole tracks of layers, voices, variables, statements, comments and CR LF
// line ends, as music scripts are written, up to 1 MB.
const std::string& LargeScript() {
    static const std::string script = [] {
        std::string text = "Effect(Echo) { Stage { } Stage { Volume(0.5) TempoDelay(1) } }\r\n";
        for (int track = 0; text.size() < kScriptBytes; ++track) {
            const std::string n = std::to_string(track);
            text += "// Track " + n + " with its layers\r\nTrack(Theme" + n + ")\r\n{\r\n";
            text += "    FadeIn(2.5) BeatLength(0.25)\r\n    Variable(Tempo" + n + ", -0.125)\r\n";
            text += "    LoopLayer(Bass" + n + ")\r\n    {\r\n        Wave(bass" + n + ")\r\n";
            text += "        Update { Volume = Multiply(Bass" + n + "_Volume, 0.75) Pan = SineWave(Tempo" + n +
                    ", 4) }\r\n    }\r\n";
            text += "    AleotoricLayer(Tune" + n + ")\r\n    {\r\n        Effect(Echo) Interval(0.5)\r\n";
            text += "        Voice { Wave(a" + n + ") Condition(Mood, 0, 0.5) Interval(Random(1, 2)) }\r\n";
            text += "        Voice { Wave(b" + n + ") Condition(Threat, 0.5, 1) }\r\n    }\r\n}\r\n";
        }
        return text;
    }();
    return script;
}

void ParseScript(benchmark::State& state) {
    const std::string& script = LargeScript();
    for (auto _ : state) {
        MusicManager music;
        benchmark::DoNotOptimize(music.Parse(script.c_str()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(ParseScript)->Unit(benchmark::kMillisecond);

void TwoLexerPasses(benchmark::State& state) {
    const std::string& script = LargeScript();
    for (auto _ : state) {
        MngLexer lexer(script);
        std::size_t tokens = 0;
        for (int pass = 0; pass < 2; ++pass) {
            while (lexer.GetTokenType() != MngTokenType::End) {
                lexer.NextToken();
                ++tokens;
            }
            lexer.Rewind();
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(TwoLexerPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
