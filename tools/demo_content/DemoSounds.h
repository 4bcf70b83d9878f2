#pragma once
// The demo's sounds, made from sine tones: WAV files of 16-bit mono samples
// at 22,050 Hz. The effects have four-letter names, as sound effects are
// named by their first four letters: "bonk" (a ball lands), "clik" (the
// machine's button) and "plop" (a new ball), and the creatures' chirps. The music's waves, "drone",
// "bell" and "harp", go into the music file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/demo_content/SpriteBytes.h"

namespace demo_content {

constexpr int kSampleRate = 22050;
constexpr double kTwoPi = 6.28318530717959;

// A WAV file of seconds of sample(t), t in seconds, each sample -1 to 1.
inline std::string MakeWave(double seconds, const std::function<double(double)>& sample) {
    constexpr std::uint16_t kPcm = 1, kMono = 1, kBits = 16, kBlockAlign = 2;
    const auto count = static_cast<std::uint32_t>(seconds * kSampleRate);
    std::string data;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double value = std::clamp(sample(double(i) / kSampleRate), -1.0, 1.0);
        Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(value * 32000))));
    }
    std::string out = "RIFF";
    Put32(out, static_cast<std::uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, kPcm);
    Put16(out, kMono);
    Put32(out, kSampleRate);
    Put32(out, kSampleRate * kBlockAlign);
    Put16(out, kBlockAlign);
    Put16(out, kBits);
    out += "data";
    Put32(out, static_cast<std::uint32_t>(data.size()));
    return out + data;
}

inline double Tone(double hertz, double t) { return std::sin(kTwoPi * hertz * t); }

// A ball landing: a low knock whose pitch drops as it dies away.
inline std::string MakeBonk() {
    return MakeWave(0.18, [](double t) { return 0.4 * std::exp(-t * 28) * Tone(170 - 200 * t, t); });
}

inline std::string MakeClick() {
    return MakeWave(0.05, [](double t) { return 0.25 * std::exp(-t * 120) * (Tone(1400, t) + 0.5 * Tone(2900, t)); });
}

// A new ball: a short rising whistle.
inline std::string MakePlop() {
    return MakeWave(0.15, [](double t) {
        const double fade = std::min(1.0, t * 60) * std::exp(-t * 12);
        return 0.3 * fade * Tone(380 + 1600 * t, t);
    });
}

// A soft chord that loops without a seam: whole cycles of each tone in two
// seconds.
inline std::string MakeDrone() {
    return MakeWave(2.0, [](double t) { return 0.14 * Tone(110, t) + 0.1 * Tone(165, t) + 0.05 * Tone(220, t); });
}

inline std::string MakeBell() {
    return MakeWave(0.9, [](double t) {
        return std::exp(-t * 5) * (0.2 * Tone(660, t) + 0.08 * Tone(1320, t) + 0.04 * Tone(1980, t));
    });
}

// The creatures' voice: eight short chirps, "chp0" to "chp7", each a little
// higher, that the voice in the catalogue plays one per syllable.
constexpr int kChirps = 8;

inline std::string MakeChirp(int k) {
    const double pitch = 520.0 * std::pow(1.09, k);
    return MakeWave(0.09, [pitch](double t) {
        const double fade = std::min(1.0, t * 200) * std::exp(-t * 30);
        return 0.25 * fade * Tone(pitch * (1.0 + 0.6 * t), t);
    });
}

inline std::string MakeHarp() {
    return MakeWave(0.6, [](double t) { return std::exp(-t * 7) * (0.22 * Tone(440, t) + 0.08 * Tone(880, t)); });
}

}  // namespace demo_content
