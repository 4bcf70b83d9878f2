#pragma once
// Writes a WAV file whose length is known from the start one piece at a
// time, so that a long rendering is never held whole in memory.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ombtool {

class WaveStream {
public:
    // Opens path and writes the header for dataBytes bytes of samples.
    WaveStream(const std::string& path, std::uint32_t dataBytes);
    // Appends interleaved samples, little-endian.
    void Append(const std::vector<std::int16_t>& samples);
    // Closes the file; true when all of it was written and exactly the
    // promised length was appended.
    bool Close();

private:
    std::ofstream m_out;
    std::uint64_t m_promised;
    std::uint64_t m_appended = 0;
};

}  // namespace ombtool
