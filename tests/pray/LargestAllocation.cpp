/*
 * Replaces global operator new and delete with forms over malloc and free that keep atomic counts.
 * The new forms here go through Allocate and the delete forms through Free, so both sides measure
 * a block alike. A test resets a mark, does its work, then reads the mark.
 */
#include "LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::size_t> g_largest{0};
std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_highestHeld{0};

// A failed exchange reloads seen, so the loop also ends when another thread has stored a higher
// value.
void RaiseTo(std::atomic<std::size_t>& highest, std::size_t value) {
    std::size_t seen = highest.load(std::memory_order_relaxed);
    while (value > seen && !highest.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

void* Allocate(std::size_t size) {
    // Noted before malloc, so a request that fails still counts.
    RaiseTo(g_largest, size);
    // malloc(0) may return null, which would wrongly end in bad_alloc.
    if (void* block = std::malloc(size ? size : 1)) {
        // The block's real size, which Free can find again without being told.
        const std::size_t usable = malloc_usable_size(block);
        // fetch_add returns the old total: 100 held plus 24 usable raises the mark to 124.
        RaiseTo(g_highestHeld, g_held.fetch_add(usable, std::memory_order_relaxed) + usable);
        return block;
    }
    throw std::bad_alloc();
}

void Free(void* block) {
    // The size must be read before the block is freed.
    if (block)
        g_held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

namespace largest_allocation {

void Reset() { g_largest = 0; }
std::size_t Largest() { return g_largest; }

std::size_t HeldBytes() { return g_held; }
std::size_t HighestHeldBytes() { return g_highestHeld; }
// Starts from the current level, not zero, since held blocks still count.
void ResetHighest() { g_highestHeld = g_held.load(); }

}  // namespace largest_allocation

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
// The nothrow forms too (the standard library's temporary buffers use them),
// so that every block is freed the way it was allocated.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
