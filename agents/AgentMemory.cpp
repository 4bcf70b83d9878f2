#include "agents/AgentMemory.h"

#include <memory_resource>
#include <mutex>
#include <new>
#include <vector>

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
constexpr std::size_t kMemoryCacheLine = 64;

// The distance between neighbouring agents of one size: whole cache lines,
// and an odd number of them. Agents a power of two apart (as a pool of
// power-of-two bins would place them) put the same field of every agent
// into the same few cache sets, and the pass, which reads the same few
// fields of every agent, then evicts its own lines long before the cache is
// full.
constexpr std::size_t StrideFor(std::size_t size) {
    std::size_t lines = (size + kMemoryCacheLine - 1) / kMemoryCacheLine;
    if (lines % 2 == 0)
        ++lines;
    return lines * kMemoryCacheLine;
}
static_assert(StrideFor(1) == 64 && StrideFor(64) == 64 && StrideFor(65) == 192 && StrideFor(8000) == 8000);

// Blocks of whole large pages, never given back: the free lists below keep
// reusing what dead agents leave.
class LargePageBlocks : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t) override {
        const std::size_t size =
            (bytes + platform::kLargePageSize - 1) / platform::kLargePageSize * platform::kLargePageSize;
        void* memory = ::operator new (size, std::align_val_t{platform::kLargePageSize});
        platform::AdviseLargePages(memory, size);
        return memory;
    }
    void do_deallocate(void* memory, std::size_t, std::size_t) override {
        ::operator delete (memory, std::align_val_t{platform::kLargePageSize});
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// Agents of one stride: new ones side by side in the order made, freed ones
// reused last freed first.
struct FreeBlock {
    FreeBlock* next;
};
struct SizeClass {
    std::size_t stride;
    FreeBlock* free;
};

struct AgentPool {
    std::mutex lock;
    LargePageBlocks pages;
    std::pmr::monotonic_buffer_resource blocks{platform::kLargePageSize, &pages};
    // One entry per kind of agent: a handful.
    std::vector<SizeClass> classes;

    SizeClass& ClassFor(std::size_t stride) {
        for (SizeClass& entry : classes) {
            if (entry.stride == stride)
                return entry;
        }
        return classes.emplace_back(SizeClass{stride, nullptr});
    }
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
        const std::size_t stride = StrideFor(size);
        AgentPool& pool = ThePool();
        std::lock_guard<std::mutex> hold(pool.lock);
        SizeClass& sizeClass = pool.ClassFor(stride);
        if (FreeBlock* block = sizeClass.free) {
            sizeClass.free = block->next;
            return block;
        }
        return pool.blocks.allocate(stride, kMemoryCacheLine);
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
        SizeClass& sizeClass = pool.ClassFor(StrideFor(size));
        sizeClass.free = new (memory) FreeBlock{sizeClass.free};
        return;
    }
#endif
    ::operator delete(memory);
}

}  // namespace agent_memory
