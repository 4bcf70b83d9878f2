#pragma once
// A test or benchmark program's own operator new, which counts every
// allocation of the program, and those a thread makes while it asks to.
// Include this in one source file of a program only: it replaces the
// program's global operators.
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define OMB_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMB_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef OMB_COUNTS_ALLOCATIONS
#define OMB_COUNTS_ALLOCATIONS 1
#endif

inline thread_local bool t_counting = false;
inline thread_local int t_allocations = 0;
inline std::atomic<long long> theProgramAllocations{0};

// Heap allocations made by the program so far, on every thread (none are
// counted under the sanitizers).
inline long long ProgramAllocations() { return theProgramAllocations.load(std::memory_order_relaxed); }

#if OMB_COUNTS_ALLOCATIONS
#if defined(__GNUC__) && !defined(__clang__)
// The replaced operators below pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// The sanitizers bring their own allocator; elsewhere this one counts. Kept
// out of line: inlined into the program's code, whose other allocations the
// compiler takes for the library's, they would draw false "mismatched
// allocation" warnings.
[[gnu::noinline]] void* operator new(std::size_t size) {
    theProgramAllocations.fetch_add(1, std::memory_order_relaxed);
    if (t_counting)
        ++t_allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#endif

// Counts the allocations made while it lives.
class AllocationCount {
public:
    AllocationCount() {
        t_allocations = 0;
        t_counting = true;
    }
    ~AllocationCount() { t_counting = false; }
    int Count() const { return t_allocations; }
};
