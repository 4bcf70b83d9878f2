#pragma once
// Reads one input as the game's icon file, asking for the sizes the window
// asks for and for one no file has. A decoded image must be as large as it
// says; anything else ends the run. Answers "" when the 32-pixel request
// gave an image, else "refused". Shared by the fuzz target and the test that
// reads its kept inputs.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/IconFile.h"

namespace icon_fuzz {

inline std::string ReadInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::string refusal = "refused";
    for (int wanted : {32, 16, 7}) {
        const auto image = platform::DecodeIcon(bytes, wanted);
        if (!image)
            continue;
        if (image->width <= 0 || image->height <= 0 ||
            image->pixels.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height))
            std::abort();
        if (wanted == 32)
            refusal.clear();
    }
    return refusal;
}

}  // namespace icon_fuzz
