#pragma once
// Appends one chunk to a resource file, creating the file (with its
// signature) when it is missing. Chunks already in the file are never read
// or rewritten. Refusals raise PrayException (eids 8-11) and write nothing,
// except that a file just created keeps its signature when compression fails.
#include <cstdint>
#include <string>

namespace PrayChunkAppender {

void Append(const std::string& name, const std::string& type, const std::string& path, std::int32_t size,
            const void* data, bool compress);

}  // namespace PrayChunkAppender
