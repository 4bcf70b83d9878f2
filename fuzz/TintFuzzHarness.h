#pragma once
// Reads one input as the contents of an archive holding a tint manager: the
// bytes are wrapped in a well-formed archive (header and zlib stream) so the
// reader itself meets them. Answers "" when read, else the refusal.
#include <cstdint>
#include <sstream>
#include <string>

#include "common/OmbrelianArchive.h"
#include "display/TintManager.h"

namespace tint_fuzz {

inline std::string ReadInput(const std::uint8_t* data, std::size_t size) {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        archive.WriteBytes(data, size);
        archive.Finish();
    }
    try {
        OmbrelianArchive archive(stream, OmbrelianArchive::Load);
        TintManager tint;
        if (!tint.Read(archive))
            return "false";
        // A stored table must be whole.
        volatile std::uint16_t sum = 0;
        for (std::size_t i = 0; i < TintManager::kEntries; i += 4099)
            sum = sum + tint.GetTable()[i];
        return "";
    } catch (const OmbrelianArchive::Exception& e) {
        return e.what();
    }
}

}  // namespace tint_fuzz
