#pragma once
// Loads one chunk from the place a scan recorded for it. The header found in
// the file at load time rules. Every size taken from the file is checked
// against the file's length and what zlib can produce before a buffer is
// made; refusals raise PrayException (eids 1-6).
#include <cstdint>
#include <memory>
#include <string>

#include "pray/PrayChunk.h"

class PrayManager;

namespace PrayChunkLoader {

// The chunk's uncompressed size from its header; no data is read.
std::int32_t ReadSize(const std::string& path, std::int32_t offset, const std::string& name);

// The chunk's data in a new chunk owned by owner.
std::unique_ptr<PrayChunk> Load(const std::string& path, std::int32_t offset, const std::string& name,
                                PrayManager* owner);

// The most bytes that inflating storedSize bytes of zlib stream can yield:
// deflate's best ratio is 1032 to 1, and the stream's own framing adds a few.
std::int64_t MostInflatedSize(std::int32_t storedSize);

}  // namespace PrayChunkLoader
