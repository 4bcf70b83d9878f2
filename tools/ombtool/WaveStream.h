#pragma once
// Writes a WAV file whose length is known from the start one piece at a
// time, so that a long rendering is never held whole in memory. The pieces go
// to a file of their own beside the target, which takes the target's place
// only when all of it was written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DurableFiles.h"

namespace ombtool {

class WaveStream {
public:
    // Starts the file that is to replace path and writes the header for dataBytes bytes of samples.
    WaveStream(const std::string& path, std::uint32_t dataBytes);
    // Appends interleaved samples, little-endian.
    void Append(const std::vector<std::int16_t>& samples);
    // Puts the file in place of path when all of it was written and exactly
    // the promised length was appended (true); else path stays as it was.
    bool Close();

private:
    platform::ReplacementFile m_out;
    std::uint64_t m_promised;
    std::uint64_t m_appended = 0;
};

}  // namespace ombtool
