#pragma once
// How many bytes resource files may ask to be inflated to. A compressed
// chunk can inflate to about a thousand times its stored size, so a small
// download could otherwise ask for more memory than the machine has. Real
// agents and creatures carry a few megabytes at most.
#include <cstdint>

namespace PrayLimits {

// All the compressed chunks of one resource file together, inflated.
inline constexpr std::int64_t kMostInflatedBytesPerFile = std::int64_t{128} << 20;
// All the chunks the manager's cache keeps, together: the least recently
// used go first (they are read again when asked for), and a chunk larger
// than this by itself is handed out without being kept.
inline constexpr std::int64_t kMostCachedBytes = std::int64_t{128} << 20;
// All the files one install of an agent's dependencies writes, together.
inline constexpr std::int64_t kMostInstalledBytes = std::int64_t{128} << 20;

}  // namespace PrayLimits
