#include "platform/LargePages.h"

#include <sys/mman.h>

namespace platform {

void AdviseLargePages(void* memory, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Only a hint: a refusal leaves ordinary pages.
    (void)::madvise(memory, size, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)size;
#endif
}

}  // namespace platform
