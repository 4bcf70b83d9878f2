#pragma once
// Music files made by the tests in memory: the header, the wave table, the
// scrambled script, then the waves (each a WAV file less its first 16
// bytes), wave n of the list being wave n of the table.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/MusicScriptScrambling.h"

namespace mng_writer {

inline void PutUint32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

inline std::string MusicFile(const std::string& script, const std::vector<std::string>& waveFiles) {
    constexpr std::size_t kWaveFileHeader = 16;
    const auto scriptOffset = static_cast<std::uint32_t>(12 + 8 * waveFiles.size());
    std::string out;
    PutUint32(out, static_cast<std::uint32_t>(waveFiles.size()));
    PutUint32(out, scriptOffset);
    PutUint32(out, static_cast<std::uint32_t>(script.size()));
    std::uint32_t at = scriptOffset + static_cast<std::uint32_t>(script.size());
    for (const std::string& wave : waveFiles) {
        const auto size = static_cast<std::uint32_t>(wave.size() - kWaveFileHeader);
        PutUint32(out, at);
        PutUint32(out, size);
        at += size;
    }
    std::string scrambled = script;
    UnscrambleMusicScript(scrambled.data(), scrambled.size());
    out += scrambled;
    for (const std::string& wave : waveFiles)
        out += wave.substr(kWaveFileHeader);
    return out;
}

}  // namespace mng_writer
