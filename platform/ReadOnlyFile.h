#pragma once
// Regular files read at given offsets, as the resource files are walked and
// loaded: opening tells the length at once, and each read names its offset,
// so a header or a chunk takes one call and the file never moves.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/FileSystem.h"

namespace platform {

// Opens path for reading when it is a regular file; its length goes to
// length. A folder, device or pipe is refused (a pipe without waiting for a
// writer). kInvalidFileHandle on failure, with the errno in error (EINVAL for
// a file that is not regular).
FileHandle OpenRegularFileForReading(const std::string& path, std::int64_t& length, int& error);

// Reads up to count bytes at offset; fewer only at the end of the file. The
// bytes read, or -1 on an error.
std::int64_t ReadFileAt(FileHandle handle, void* buffer, std::size_t count, std::int64_t offset);

}  // namespace platform
