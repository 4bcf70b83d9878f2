#pragma once
// A sound's name packed into its 32-bit token: the name's first four bytes,
// the first in the low byte, missing ones 0.
#include <cstdint>
#include <string_view>

inline std::uint32_t SoundTokenFromName(std::string_view name) {
    std::uint32_t token = 0;
    for (std::size_t i = 0; i < name.size() && i < 4; ++i)
        token |= std::uint32_t{static_cast<unsigned char>(name[i])} << (8 * i);
    return token;
}
