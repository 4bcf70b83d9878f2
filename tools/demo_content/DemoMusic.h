#pragma once
// The demo's music file, "music.mng": a calm track (a looping chord under
// bells and harp notes) that the demo's metaroom plays, and a busier one.
// The file holds the wave count, the table of wave entries, the scrambled
// script, then each wave (its WAV file less its first 16 bytes).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sound/MusicScriptScrambling.h"
#include "tools/demo_content/DemoSounds.h"

namespace demo_content {

inline const char* const kMusicScript =
    "Effect(Echo) { Stage { } Stage { Volume(0.4) Pan(Random(-1, 1)) } }\n"
    "Track(Calm) { FadeIn(2) FadeOut(2) BeatLength(0.4)\n"
    "  LoopLayer(Chord) { Wave(drone) Volume(0.6) }\n"
    "  AleotoricLayer(Notes) { Effect(Echo) BeatSynch(2) Interval(1.6)\n"
    "    Voice { Wave(bell) }\n"
    "    Voice { Wave(harp) } } }\n"
    "Track(Busy) { FadeIn(1) BeatLength(0.25)\n"
    "  AleotoricLayer(Notes) { Effect(Echo) BeatSynch(2)\n"
    "    Voice { Wave(bell) Condition(Mood, 0, 0.5) }\n"
    "    Voice { Wave(harp) Condition(Threat, 0, 1) } } }\n";

// Waves in the order the script first names them.
inline std::string MakeMusicFile() {
    constexpr std::size_t kWaveFileHeader = 16;
    const std::vector<std::string> waves = {MakeDrone(), MakeBell(), MakeHarp()};
    const std::string script = kMusicScript;
    const auto scriptOffset = static_cast<std::uint32_t>(12 + 8 * waves.size());
    std::string out;
    Put32(out, static_cast<std::uint32_t>(waves.size()));
    Put32(out, scriptOffset);
    Put32(out, static_cast<std::uint32_t>(script.size()));
    std::uint32_t at = scriptOffset + static_cast<std::uint32_t>(script.size());
    for (const std::string& wave : waves) {
        const auto size = static_cast<std::uint32_t>(wave.size() - kWaveFileHeader);
        Put32(out, at);
        Put32(out, size);
        at += size;
    }
    std::string scrambled = script;
    UnscrambleMusicScript(scrambled.data(), scrambled.size());
    out += scrambled;
    for (const std::string& wave : waves)
        out += wave.substr(kWaveFileHeader);
    return out;
}

}  // namespace demo_content
