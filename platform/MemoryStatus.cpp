/*
 * Fills the status from three sources: sysinfo for memory and swap, the process's address space
 * limit, and its page count in /proc. Only a sysinfo failure makes the call fail; the other two
 * have fallbacks.
 */
#include "platform/MemoryStatus.h"

#include <fstream>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace platform {

namespace {
// The user address space of a 64-bit process when no limit is set.
constexpr std::uint64_t kDefaultAddressSpace = std::uint64_t{1} << 47;
constexpr std::uint64_t kPercent = 100;
}  // namespace

bool GetMemoryStatus(MemoryStatus& status) {
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return false;
    const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    status.totalPhysical = info.totalram * unit;
    status.availablePhysical = (info.freeram + info.bufferram) * unit;
    // With 8000 bytes in all and 3000 available, 300000 / 8000 gives 37, so the load is 63. A
    // total of 0 would divide by zero.
    status.loadPercent =
        status.totalPhysical ? kPercent - status.availablePhysical * kPercent / status.totalPhysical : 0;
    status.totalPageFile = (info.totalram + info.totalswap) * unit;
    status.availablePageFile = (info.freeram + info.bufferram + info.freeswap) * unit;

    struct rlimit limit {};
    status.totalVirtual = kDefaultAddressSpace;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        status.totalVirtual = limit.rlim_cur;
    std::uint64_t usedPages = 0;
    std::ifstream statm("/proc/self/statm");
    // The first number is the process's virtual size in pages; if it cannot be read, the use
    // counts as 0.
    statm >> usedPages;
    const std::uint64_t used = usedPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    status.availableVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
    return true;
}

}  // namespace platform
