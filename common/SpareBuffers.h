#pragma once
// Large buffers of objects gone, kept for the next objects of their kind to
// take: a block of that size may otherwise come as fresh pages from the
// system each time, to be faulted in one by one. Callers decide which
// buffers are worth giving back; at most MostKept are kept.
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

template <typename Buffer, std::size_t MostKept>
class SpareBuffers {
public:
    // A buffer given back earlier, its content left as it was; an empty one
    // when none is kept.
    Buffer Take() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_spare.empty())
            return Buffer();
        Buffer buffer = std::move(m_spare.back());
        m_spare.pop_back();
        return buffer;
    }

    void Give(Buffer&& buffer) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_spare.size() < MostKept)
            m_spare.push_back(std::move(buffer));
    }

private:
    std::mutex m_mutex;
    std::vector<Buffer> m_spare;
};
