#include "platform/SideStack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMB_SIDE_STACK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OMB_SIDE_STACK_ASAN 1
#endif
#ifdef OMB_SIDE_STACK_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform {

namespace {

struct Launch {
    void (*body)(void*) = nullptr;
    void* context = nullptr;
    ucontext_t caller{};
    ucontext_t side{};
    std::exception_ptr failure;
    // The caller's stack, for the address sanitizer's switch back.
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
};

// The launch whose stack is being entered: read by its first function at
// once, before anything can start another.
thread_local Launch* t_entering = nullptr;

void Enter() {
    Launch& launch = *t_entering;
#ifdef OMB_SIDE_STACK_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &launch.callerBottom, &launch.callerSize);
#endif
    // Nothing may unwind past this frame: the caller's frames lie on
    // another stack.
    try {
        launch.body(launch.context);
    } catch (...) {
        launch.failure = std::current_exception();
    }
#ifdef OMB_SIDE_STACK_ASAN
    // This stack ends here.
    __sanitizer_start_switch_fiber(nullptr, launch.callerBottom, launch.callerSize);
#endif
    // Returning resumes the caller (uc_link).
}

}  // namespace

bool RunOnSideStack(std::size_t stackBytes, void (*body)(void*), void* context) {
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::size_t page = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
    const std::size_t usable = (stackBytes + page - 1) / page * page;
    const std::size_t mapped = usable + page;
    // Pages are taken only as the stack reaches them.
    void* memory =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    char* lowest = static_cast<char*>(memory);
    if (mprotect(lowest, page, PROT_NONE) != 0) {
        munmap(memory, mapped);
        return false;
    }

    Launch launch;
    launch.body = body;
    launch.context = context;
    if (getcontext(&launch.side) != 0) {
        munmap(memory, mapped);
        return false;
    }
    launch.side.uc_stack.ss_sp = lowest + page;
    launch.side.uc_stack.ss_size = usable;
    launch.side.uc_link = &launch.caller;
    makecontext(&launch.side, Enter, 0);

    t_entering = &launch;
#ifdef OMB_SIDE_STACK_ASAN
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, lowest + page, usable);
#endif
    const bool switched = swapcontext(&launch.caller, &launch.side) == 0;
#ifdef OMB_SIDE_STACK_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
    // Frames left by an exception's way out leave their marks behind; the
    // next mapping at these addresses must not inherit them.
    __asan_unpoison_memory_region(lowest + page, usable);
#endif
    t_entering = nullptr;
    munmap(memory, mapped);
    if (!switched)
        return false;
    if (launch.failure)
        std::rethrow_exception(launch.failure);
    return true;
}

}  // namespace platform
