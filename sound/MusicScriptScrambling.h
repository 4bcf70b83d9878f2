#pragma once
// The music script is stored scrambled in a music file: each byte is
// exclusive-ored with a key that advances by a fixed step after every byte.
// The engine and the tool that packs music files share these two constants.
#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t kMusicScriptKeyStart = 0x5A;
inline constexpr std::uint8_t kMusicScriptKeyStep = 0xC1;

// Scrambles or unscrambles (the same operation) length bytes in place.
void UnscrambleMusicScript(char* data, std::size_t length);
