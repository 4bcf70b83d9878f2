/*
 * Runs the key over the block from its first byte, so a block must be handled whole.
 */
#include "sound/MusicScriptScrambling.h"

void UnscrambleMusicScript(char* data, std::size_t length) {
    std::uint8_t key = kMusicScriptKeyStart;
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^ key);
        // Wraps at 256: 0x5A + 0xC1 is 0x11B, kept as 0x1B.
        key = static_cast<std::uint8_t>(key + kMusicScriptKeyStep);
    }
}
