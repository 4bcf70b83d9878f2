#pragma once
// Frames read off a surface, compared pixel by pixel and kept deflated as
// golden files under tests/fixtures (the pictures are mostly one colour);
// OMB_REWRITE_GOLDEN=1 makes the tests write them afresh.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Surface.h"

namespace golden_frames {

using Frame = std::vector<std::uint16_t>;

inline Frame Read(const platform::Surface& surface) {
    Frame frame;
    for (int y = 0; y < surface.GetHeight(); ++y)
        for (int x = 0; x < surface.GetWidth(); ++x)
            frame.push_back(surface.GetPixel(x, y));
    return frame;
}

// The pixels that differ, and one more when the sizes do.
inline std::size_t Differences(const Frame& a, const Frame& b) {
    std::size_t count = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i];
    return count;
}

// Writes the frame deflated; false when zlib refuses it.
inline bool WriteGolden(const std::string& path, const Frame& frame) {
    uLongf size = compressBound(static_cast<uLong>(frame.size() * 2));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(frame.data()),
                  static_cast<uLong>(frame.size() * 2), 9) != Z_OK)
        return false;
    packed.resize(size);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << packed;
    return true;
}

// The kept frame of that many pixels; empty when missing or damaged.
inline Frame ReadGolden(const std::string& path, std::size_t pixels) {
    std::ifstream in(path, std::ios::binary);
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Frame frame(pixels);
    uLongf size = static_cast<uLongf>(frame.size() * 2);
    if (packed.empty() ||
        uncompress(reinterpret_cast<Bytef*>(frame.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK)
        return {};
    return frame;
}

}  // namespace golden_frames
