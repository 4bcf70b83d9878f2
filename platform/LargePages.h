#pragma once
// Large pages for memory that many long-lived objects share: one entry of
// the address translation cache then covers what would take hundreds.
#include <cstddef>

namespace platform {

// The size and alignment of a large page.
inline constexpr std::size_t kLargePageSize = std::size_t{2} << 20;

// Asks the system to back the range with large pages where it can. The
// range starts at a multiple of kLargePageSize; nothing changes for the
// caller when the system declines.
void AdviseLargePages(void* memory, std::size_t size);

}  // namespace platform
