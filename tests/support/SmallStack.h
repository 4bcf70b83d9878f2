#pragma once
// Runs a piece of a test on a thread of its own with a stack of a given
// size, as a program whose main thread has a small stack would run it.
// What the piece throws comes out of the call.
#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace small_stack {

inline void Run(std::size_t stackBytes, const std::function<void()>& piece) {
    struct Work {
        const std::function<void()>* piece;
        std::exception_ptr failure;
    } work{&piece, nullptr};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        throw std::runtime_error("pthread_attr_init failed");
    if (pthread_attr_setstacksize(&attributes, stackBytes) != 0) {
        pthread_attr_destroy(&attributes);
        throw std::runtime_error("the stack size was refused");
    }
    const auto run = [](void* argument) -> void* {
        Work& on = *static_cast<Work*>(argument);
        try {
            (*on.piece)();
        } catch (...) {
            on.failure = std::current_exception();
        }
        return nullptr;
    };
    pthread_t thread;
    const int made = pthread_create(&thread, &attributes, run, &work);
    pthread_attr_destroy(&attributes);
    if (made != 0)
        throw std::runtime_error("pthread_create failed");
    pthread_join(thread, nullptr);
    if (work.failure)
        std::rethrow_exception(work.failure);
}

}  // namespace small_stack
