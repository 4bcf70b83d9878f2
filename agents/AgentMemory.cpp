#include "agents/AgentMemory.h"

#include <memory_resource>
#include <mutex>
#include <new>

#include "platform/LargePages.h"

// Under the address sanitizer each agent keeps its own allocation, so that
// reads past an agent or after its deletion are still caught.
#if defined(__SANITIZE_ADDRESS__)
#define OMB_AGENT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMB_AGENT_POOL 0
#endif
#endif
#ifndef OMB_AGENT_POOL
#define OMB_AGENT_POOL 1
#endif

namespace {

#if OMB_AGENT_POOL
// Agents up to this size come from the pool; larger kinds from the heap.
constexpr std::size_t kLargestPooledAgent = 64 * 1024;
constexpr std::size_t kMostAgentsPerChunk = 256;

// Blocks of whole large pages, never given back: the pool above keeps
// reusing what dead agents leave.
class LargePageBlocks : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t) override {
        const std::size_t size = (bytes + platform::kLargePageSize - 1) / platform::kLargePageSize *
                                 platform::kLargePageSize;
        void* memory = ::operator new(size, std::align_val_t{platform::kLargePageSize});
        platform::AdviseLargePages(memory, size);
        return memory;
    }
    void do_deallocate(void* memory, std::size_t, std::size_t) override {
        ::operator delete(memory, std::align_val_t{platform::kLargePageSize});
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

struct AgentPool {
    std::mutex lock;
    LargePageBlocks pages;
    std::pmr::monotonic_buffer_resource blocks{platform::kLargePageSize, &pages};
    std::pmr::unsynchronized_pool_resource pool{{kMostAgentsPerChunk, kLargestPooledAgent}, &blocks};
};

// Never destroyed: agents may still be deleted while the program's statics
// are torn down.
AgentPool& ThePool() {
    static AgentPool* const pool = new AgentPool;
    return *pool;
}
#endif

}  // namespace

namespace agent_memory {

void* Allocate(std::size_t size) {
#if OMB_AGENT_POOL
    if (size <= kLargestPooledAgent) {
        AgentPool& pool = ThePool();
        std::lock_guard<std::mutex> hold(pool.lock);
        return pool.pool.allocate(size);
    }
#endif
    return ::operator new(size);
}

void Free(void* memory, std::size_t size) noexcept {
    if (!memory)
        return;
#if OMB_AGENT_POOL
    if (size <= kLargestPooledAgent) {
        AgentPool& pool = ThePool();
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.pool.deallocate(memory, size);
        return;
    }
#endif
    ::operator delete(memory);
}

}  // namespace agent_memory
