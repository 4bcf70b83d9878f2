#include "platform/ThreadStack.h"

#include <pthread.h>

namespace platform {

bool GetThreadStack(ThreadStack& stack) {
    pthread_attr_t attributes;
    // For the main thread the size is the one the stack's limit allows it
    // to grow to, not what it has grown to so far.
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return false;
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    if (!known || !lowest || size == 0)
        return false;
    stack.lowest = reinterpret_cast<std::uintptr_t>(lowest);
    stack.size = size;
    return true;
}

}  // namespace platform
