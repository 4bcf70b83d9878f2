#pragma once
// WAV files made by the tests: a header of the chosen format, optional
// extra format bytes and chunks, and the sample data. Every field can be
// set wrong on purpose.
#include <cstdint>
#include <string>
#include <vector>

struct WaveSpec {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    int blockAlignment = -1;         // -1: channels x bits / 8
    std::string extraFormatBytes;    // after the six fields; the fmt length counts them
    std::string chunksBeforeData;    // whole chunks, tags and lengths included
    long long dataLengthField = -1;  // -1: the data's true length
};

inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A chunk: tag, length, content.
inline std::string WaveChunk(const std::string& tag, const std::string& content) {
    std::string out = tag;
    PutLe(out, static_cast<std::uint32_t>(content.size()), 4);
    return out + content;
}

inline std::string MakeWave(const WaveSpec& spec, const std::string& data) {
    const int align = spec.blockAlignment >= 0 ? spec.blockAlignment : spec.channels * spec.bits / 8;
    std::string format;
    PutLe(format, spec.formatTag, 2);
    PutLe(format, spec.channels, 2);
    PutLe(format, spec.rate, 4);
    PutLe(format, spec.rate * static_cast<std::uint32_t>(align), 4);
    PutLe(format, static_cast<std::uint32_t>(align), 2);
    PutLe(format, spec.bits, 2);
    format += spec.extraFormatBytes;
    std::string body = "WAVE" + WaveChunk("fmt ", format) + spec.chunksBeforeData + "data";
    PutLe(body, static_cast<std::uint32_t>(spec.dataLengthField >= 0 ? spec.dataLengthField : data.size()), 4);
    body += data;
    std::string out = "RIFF";
    PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}

// count 16-bit samples of one value.
inline std::string Samples16(std::int16_t value, std::size_t count) {
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i)
        PutLe(out, static_cast<std::uint16_t>(value), 2);
    return out;
}

// A mono 16-bit file at 22,050 Hz of count samples of one value.
inline std::string ConstantWave(std::int16_t value, std::size_t count) {
    return MakeWave(WaveSpec{}, Samples16(value, count));
}

// The interleaved 16-bit samples of a rendered WAV file (after its 44-byte
// header).
inline std::vector<std::int16_t> WaveSamples(const std::string& file) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 44; i + 1 < file.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(file[i]) |
                                                    static_cast<std::uint8_t>(file[i + 1]) << 8));
    return samples;
}
