#pragma once
// Reads a Windows icon file (.ico) into 32-bit pixels: the image of the
// wanted size when the file has one, else the largest. Images stored as
// PNG are passed over. Nothing when the bytes hold no usable image.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
};

std::optional<IconImage> DecodeIcon(const std::vector<std::uint8_t>& bytes, int wantedSize);
// The file's image, or nothing when it is missing or unusable.
std::optional<IconImage> ReadIconFile(const std::string& path, int wantedSize);

}  // namespace platform
