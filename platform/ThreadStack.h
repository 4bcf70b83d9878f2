#pragma once
// The stack of the calling thread, as the system gave it.
#include <cstddef>
#include <cstdint>

namespace platform {

struct ThreadStack {
    std::uintptr_t lowest = 0;  // the lowest address the stack may reach
    std::size_t size = 0;       // bytes from there to its top
};

// False when the system does not tell.
bool GetThreadStack(ThreadStack& stack);

}  // namespace platform
