#pragma once
// The system's memory figures, as a debug command reports them.
#include <cstdint>

namespace platform {

struct MemoryStatus {
    std::uint64_t loadPercent = 0;
    std::uint64_t totalPhysical = 0;
    std::uint64_t availablePhysical = 0;
    std::uint64_t totalPageFile = 0;  // physical memory and swap
    std::uint64_t availablePageFile = 0;
    std::uint64_t totalVirtual = 0;  // the process's address space
    std::uint64_t availableVirtual = 0;
};

// False when the system does not tell.
bool GetMemoryStatus(MemoryStatus& status);

}  // namespace platform
