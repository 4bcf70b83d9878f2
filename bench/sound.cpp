// Sound: one second of output mixed from 32 looping voices with distinct
// volumes and pans, beside SDL_MixAudioFormat mixing the same 32 buffers;
// and loading a 1 MB WAV file beside one plain read of it.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/DirectoryTable.h"
#include "platform/AudioVoice.h"
#include "platform/OfflineAudioOutput.h"
#include "sound/SoundManager.h"
#include "sound/SoundToken.h"

namespace {

// One pass of either mixing benchmark yields 22,050 frames of two samples, 44,100 samples or
// 88,200 bytes. Both sides size their buffers from these constants, so a change here keeps them
// comparable.
constexpr int kVoices = 32;
constexpr int kFrames = 22050;  // one second
constexpr int kChannels = 2;

// Buffer v: one second of 16-bit stereo, a different wave per voice.
std::vector<std::int16_t> Buffer(int v) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kFrames) * kChannels);
    // The index counts samples, not frames, so left and right take alternate steps of one sawtooth
    // between -2000 and 1999. Voice 0 steps by 3 (-2000, -1997, ...) and voice 31 by 34.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(((static_cast<int>(i) * (v + 3)) % 4000) - 2000);
    return samples;
}

void BM_MixOurs(benchmark::State& state) {
    // Declared before the voices so that it is destroyed after them: each voice is built on this
    // output's mixer.
    OfflineAudioOutput output;
    std::vector<std::unique_ptr<AudioVoice>> voices;
    for (int v = 0; v < kVoices; ++v) {
        auto data = std::make_shared<PcmData>();
        data->format = {kChannels, 22050, 16};
        const std::vector<std::int16_t> samples = Buffer(v);
        data->bytes.resize(samples.size() * 2);
        std::memcpy(data->bytes.data(), samples.data(), data->bytes.size());
        voices.push_back(std::make_unique<AudioVoice>(output.GetMixer(), data));
        // Volume runs from 0 down to -1240 and pan from -9000 to 9600, crossing 0 at voice 15, so
        // no two voices share their settings.
        voices.back()->SetVolume(-40 * v);
        voices.back()->SetPan(600 * v - 9000);
        voices.back()->Play(true);
    }
    std::vector<std::int16_t> out(static_cast<std::size_t>(kFrames) * kChannels);
    for (auto _ : state) {
        // The length is in frames, while the buffer holds kFrames * kChannels samples.
        output.GetMixer().Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixOurs)->Unit(benchmark::kMicrosecond);

// SDL's call takes a volume but no pan, so both channels of a voice are scaled alike here.
void BM_MixSdl(benchmark::State& state) {
    std::vector<std::vector<std::int16_t>> buffers;
    for (int v = 0; v < kVoices; ++v)
        buffers.push_back(Buffer(v));
    std::vector<std::int16_t> out(static_cast<std::size_t>(kFrames) * kChannels);
    const auto bytes = static_cast<Uint32>(out.size() * 2);
    for (auto _ : state) {
        // SDL adds into the destination, so without this each pass would pile onto the last. The
        // sum also saturates: every buffer starts at -2000, and the volumes 128 down to 35 bring
        // the first sample to about -40,750, which is clamped to -32,768.
        std::memset(out.data(), 0, bytes);
        for (int v = 0; v < kVoices; ++v)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(buffers[v].data()),
                               AUDIO_S16SYS, bytes, SDL_MIX_MAXVOLUME - 3 * v);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixSdl)->Unit(benchmark::kMicrosecond);

// A 1 MB mono 16-bit WAV file in a folder of its own.
class WaveFile {
public:
    WaveFile() {
        m_dir = std::filesystem::temp_directory_path() / ("omb_bench_sound_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        const std::uint32_t data = 1u << 20;
        std::string bytes = "RIFF";
        // Writes the low n bytes of v, lowest first, as RIFF wants: put(44100, 4) gives 44 AC 00
        // 00.
        auto put = [&bytes](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8
        // for the data chunk's header make 36.
        put(36 + data, 4);
        bytes += "WAVEfmt ";
        // Byte rate and block size must agree with the rest: 22050 * 1 channel * 2 bytes is 44100,
        // and one frame is 2 bytes.
        put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
        bytes += "data";
        put(data, 4);
        for (std::uint32_t i = 0; i < data; ++i)
            bytes.push_back(static_cast<char>(i * 7));
        std::ofstream(m_dir / "mega.wav", std::ios::binary) << bytes;
    }
    ~WaveFile() { std::filesystem::remove_all(m_dir); }
    std::string Directory() const { return m_dir.string() + "/"; }
    std::string Path() const { return (m_dir / "mega.wav").string(); }

private:
    std::filesystem::path m_dir;
};

void BM_LoadWave(benchmark::State& state) {
    WaveFile file;
    // The token below carries the bare name, so the folder has to be set before the first
    // OpenSound looks for mega.wav.
    theDirectoryTable().SetDirectory(SOUNDS_DIR, file.Directory());
    OfflineAudioOutput output;
    SoundManager manager(output);
    const std::uint32_t id = SoundTokenFromName("mega");
    for (auto _ : state) {
        std::unique_ptr<CachedSound> sound = manager.OpenSound(id);
        benchmark::DoNotOptimize(sound.get());
    }
}
BENCHMARK(BM_LoadWave)->Unit(benchmark::kMicrosecond);

void BM_LoadWavePlainRead(benchmark::State& state) {
    WaveFile file;
    for (auto _ : state) {
        std::FILE* in = std::fopen(file.Path().c_str(), "rb");
        // Sizing the vector also zero-fills it, so the round pays for that, the size query, the
        // open and the close besides the read.
        std::vector<std::uint8_t> bytes(std::filesystem::file_size(file.Path()));
        const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_LoadWavePlainRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
