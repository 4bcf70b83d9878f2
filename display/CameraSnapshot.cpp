// A camera's own surface written as a sprite file of one image.
#include <string>

#include "display/Camera.h"
#include "display/DisplayEngine.h"
#include "platform/DurableFiles.h"
#include "platform/Surface.h"

namespace {

constexpr std::uint32_t kFlags565 = 1;
constexpr int kFormat565 = 2;
// Flags, count, then the one image's offset, width and height.
constexpr std::uint32_t kPixelOffset = 4 + 2 + 4 + 2 + 2;

// Low byte first whatever the machine's byte order: 0x1234 is written as 34 12.
void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xffff));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

// Builds the whole file in memory while the surface is locked, and writes it only after unlocking.
// Answers false without a surface, without its pixels, or when the write fails.
bool Camera::SaveSnapshot(const std::string& path) {
    if (!m_surface)
        return false;
    const std::uint16_t* pixels = m_surface->Lock();
    if (!pixels)
        return false;
    const int width = m_surface->GetWidth(), height = m_surface->GetHeight(), pitch = m_surface->GetPitch();
    int format = 0;
    theDisplayEngine().GetPixelFormat(format);

    std::string bytes;
    // Header plus two bytes per pixel: a 10 x 5 image needs 14 + 100 = 114 bytes.
    bytes.reserve(kPixelOffset + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
    Put32(bytes, format == kFormat565 ? kFlags565 : 0);
    Put16(bytes, 1);
    Put32(bytes, kPixelOffset);
    Put16(bytes, static_cast<std::uint16_t>(width));
    Put16(bytes, static_cast<std::uint16_t>(height));
    for (int y = 0; y < height; ++y) {
        // The pitch counts pixels here, not bytes, because it advances a 16-bit pointer. Only the
        // first width pixels of each row are written, so any padding stays out of the file.
        const std::uint16_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < width; ++x)
            Put16(bytes, row[x]);
    }
    m_surface->Unlock();
    // A failed write leaves no half file behind.
    return platform::WriteFileReplacing(path, bytes);
}
