#pragma once
// What the headless engine plays, heard through SDL's disk audio driver: the
// engine writes its mix into a file as 16-bit stereo frames, followed here;
// and the demo catalogue's texts that its requests report.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/Catalogue.h"
#include "support/EngineGame.h"

namespace engine_game {

// The engine started on demo writes its audio into output.
inline void SendAudioTo(DemoGame& demo, const std::filesystem::path& output) {
    demo.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output.string()};
}

// Follows the engine's audio file as it grows, for waiting on what is
// heard. The engine closes its audio device after a while of silence and
// opens it again at the next sound; SDL's disk driver then empties the file
// and writes it from its start, so the file is not a record of everything
// played: a file that is shorter than before, or no longer begins with the
// bytes read from it before, has started again, and all of it is new.
class AudioFollower {
public:
    // Only what is written from now on is heard.
    explicit AudioFollower(std::filesystem::path output) : m_output(std::move(output)) { Skip(); }

    // Forgets what has been written so far: what is heard starts now.
    void Skip() {
        Poll();
        m_heard.clear();
    }

    // Waits, ten seconds at most, until heard(samples) holds for the samples
    // (left and right in turn, whole frames only) written since the follower
    // was made or last skipped; answers them.
    template <class Condition>
    std::vector<std::int16_t> WaitUntil(Condition heard) {
        const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
        std::vector<std::int16_t> samples = Heard();
        while (!heard(samples) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollInterval);
            samples = Heard();
        }
        return samples;
    }

    // The samples of at least this many frames more (fewer when ten seconds
    // pass first), heard from now on.
    std::vector<std::int16_t> Next(std::size_t frames) {
        Skip();
        return WaitUntil([frames](const std::vector<std::int16_t>& samples) { return samples.size() >= 2 * frames; });
    }

private:
    static constexpr std::chrono::seconds kLongestWait{10};
    // How often the file is read while waiting.
    static constexpr std::chrono::milliseconds kPollInterval{10};
    static constexpr std::size_t kFrameBytes = 4;

    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Adds the bytes written since the last read to m_heard.
    void Poll() {
        std::string file = ReadAll(m_output);
        const bool continued = file.size() >= m_file.size() && file.compare(0, m_file.size(), m_file) == 0;
        m_heard.append(file, continued ? m_file.size() : 0, std::string::npos);
        m_file = std::move(file);
    }

    std::vector<std::int16_t> Heard() {
        Poll();
        const std::size_t whole = m_heard.size() / kFrameBytes * kFrameBytes;
        std::vector<std::int16_t> samples(whole / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(m_heard[2 * i]) |
                                                   static_cast<std::uint8_t>(m_heard[2 * i + 1]) << 8);
        return samples;
    }

    std::filesystem::path m_output;
    std::string m_file;   // the file as last read
    std::string m_heard;  // its bytes written since the last Skip, in the order written
};

// The text of a "skiv" run error in the demo catalogue.
inline std::string SkivText(int index) {
    static const Catalogue catalogue = [] {
        Catalogue c;
        c.ReadFile(std::string(OMB_SOURCE_DIR) + "/content/demo/Catalogue/Script-en.catalogue");
        return c;
    }();
    return catalogue.Get("skiv", index);
}

}  // namespace engine_game
