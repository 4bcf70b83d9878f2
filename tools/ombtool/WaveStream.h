#pragma once
// Writes a WAV file whose length is known from the start one piece at a
// time, so that a long rendering is never held whole in memory. The pieces go
// to a file of their own beside the target, which takes the target's place
// only when all of it was written.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DurableFiles.h"
#include "platform/OfflineAudioOutput.h"

namespace ombtool {

class WaveStream {
public:
    // Starts the file that is to replace path and writes the header for dataBytes bytes of samples.
    WaveStream(const std::string& path, std::uint32_t dataBytes);
    // Appends interleaved samples, little-endian; false once any write has
    // failed (a full disk, an output closed by its reader).
    bool Append(const std::vector<std::int16_t>& samples);
    // Appends what output has rendered, and lets it go, once about a second
    // of sound is there or when last; false as Append.
    bool TakeRendered(OfflineAudioOutput& output, bool last);
    // Puts the file in place of path when all of it was written and exactly
    // the promised length was appended (true); else path stays as it was.
    bool Close();
    // Why the file could not be written, after a write or Close failed.
    std::string GetErrorReason() const;

private:
    platform::ReplacementFile m_out;
    std::uint64_t m_promised;
    std::uint64_t m_appended = 0;
};

}  // namespace ombtool
