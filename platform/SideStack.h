#pragma once
// Work that nests as deeply as its data asks (the objects of an archive
// inside one another) goes on, past a first share of the thread's own
// stack, on stacks of its own mapped from memory: its depth is then bounded
// by memory, not by the stack the thread happened to be given.
#include <cstddef>

namespace platform {

// Runs body(context) on the calling thread, on a new stack of at least
// stackBytes with an unmapped guard page below it, and answers once body
// has returned; the stack is unmapped again. An exception that body throws
// comes out of this call. False, with body not run, when no stack could be
// mapped.
bool RunOnSideStack(std::size_t stackBytes, void (*body)(void*), void* context);

}  // namespace platform
