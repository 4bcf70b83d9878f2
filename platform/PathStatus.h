#pragma once
// Questions about a path answered from one status call, without the
// allocations of a parsed path object: engine code asks them for every file
// it makes.
#include <cstdint>
#include <string>

namespace platform {

// The path names something that exists (links followed).
bool PathExists(const std::string& path);

// The modification time of what path names, in nanoseconds since 1970;
// false when its status cannot be read.
bool GetModificationTime(const std::string& path, std::int64_t& nanoseconds);

}  // namespace platform
