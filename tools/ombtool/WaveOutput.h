#pragma once
// Writes what the offline mixer rendered as a WAV file: 22,050 Hz, 16-bit
// stereo PCM.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"

namespace ombtool {

inline void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The RIFF size counts the header less its first 8 bytes: data of at most
// this many bytes fits a WAV file.
inline constexpr std::uint64_t kMostWaveDataBytes = 0xFFFFFFFFu - 36;

// The 44 bytes before dataBytes bytes of samples.
inline std::string WaveHeader(std::uint32_t dataBytes) {
    constexpr std::uint32_t kWaveHeaderSize = 44;
    std::string header = "RIFF";
    PutLittleEndian(header, dataBytes + kWaveHeaderSize - 8, 4);
    header += "WAVEfmt ";
    PutLittleEndian(header, 16, 4);
    PutLittleEndian(header, 1, 2);  // PCM
    PutLittleEndian(header, AudioMixer::kOutputChannels, 2);
    PutLittleEndian(header, AudioMixer::kOutputRate, 4);
    PutLittleEndian(header, AudioMixer::kOutputRate * AudioMixer::kOutputChannels * 2, 4);
    PutLittleEndian(header, AudioMixer::kOutputChannels * 2, 2);
    PutLittleEndian(header, 16, 2);
    header += "data";
    PutLittleEndian(header, dataBytes, 4);
    return header;
}

// The samples as a WAV file's data: 16-bit little-endian.
inline std::string SampleBytes(const std::vector<std::int16_t>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * sizeof(std::int16_t));
    for (std::int16_t sample : samples)
        PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    return bytes;
}

// Frames up to tick t: floor(1102.5 t), the output rate over 20 ticks a second.
inline long long FramesBeforeTick(long long tick) {
    constexpr long long kFramesPerTwoTicks = 2205;
    return kFramesPerTwoTicks * tick / 2;
}

// The most ticks whose frames a WAV file holds (a little over 13.5 hours).
inline constexpr long long kMostWaveTicks =
    (2 * static_cast<long long>(kMostWaveDataBytes / (AudioMixer::kOutputChannels * 2)) + 1) / 2205;

// The bytes of samples of the frames before tick ticks, which is at most
// kMostWaveTicks.
inline std::uint32_t WaveDataBytesOfTicks(long long ticks) {
    return static_cast<std::uint32_t>(FramesBeforeTick(ticks) * AudioMixer::kOutputChannels * 2);
}

}  // namespace ombtool
