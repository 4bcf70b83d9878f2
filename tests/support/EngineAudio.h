#pragma once
// What the headless engine plays, heard through SDL's disk audio driver: the
// engine writes its mix into a file as 16-bit stereo frames, read back here;
// and the demo catalogue's texts that its requests report.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/Catalogue.h"
#include "support/EngineGame.h"

namespace engine_game {

// The engine started on demo writes its audio into output.
inline void SendAudioTo(DemoGame& demo, const std::filesystem::path& output) {
    demo.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output.string()};
}

// The samples written so far, left and right in turn.
inline std::vector<std::int16_t> WrittenSamples(const std::filesystem::path& output) {
    std::ifstream in(output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    return samples;
}

// Waits, ten seconds at most, until the file holds frames more frames than
// when called; answers the samples written by then.
inline std::vector<std::int16_t> WaitForFrames(const std::filesystem::path& output, std::size_t frames) {
    const std::size_t target = WrittenSamples(output).size() / 2 + frames;
    std::vector<std::int16_t> written = WrittenSamples(output);
    for (int i = 0; i < 200 && written.size() / 2 < target; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        written = WrittenSamples(output);
    }
    return written;
}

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
