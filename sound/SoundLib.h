#pragma once
// Stand-in: lacks opening sounds by id (GetWaveSize, OpenSound) and reading
// the format, "fact" and "data" chunks; it checks only the tags that begin a
// WAV file, which a wave stored in a music file leaves out.
#include <cstddef>
#include <string_view>

class SoundLib {
public:
    // "RIFF", the RIFF length, "WAVE", "fmt ": the bytes of a WAV file that a
    // music file does not store; its waves begin with the fmt length.
    static constexpr std::size_t kWaveFileHeaderSize = 16;

    // The bytes begin "RIFF", any 4 bytes, "WAVE", "fmt ".
    static bool HasWaveFileHeader(std::string_view bytes);
};
