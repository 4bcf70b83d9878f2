#include "sound/SoundLib.h"

bool SoundLib::HasWaveFileHeader(std::string_view bytes) {
    return bytes.size() >= kWaveFileHeaderSize && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE" &&
           bytes.substr(12, 4) == "fmt ";
}
