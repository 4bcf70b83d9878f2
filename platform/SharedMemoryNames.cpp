#include "platform/SharedMemoryNames.h"

#include <bit>
#include <cstring>

namespace platform {

bool FormRequestObjectName(const std::string& gameName, const char* suffix, std::string& out) {
    if (gameName.empty() || gameName.find('/') != std::string::npos || gameName.find('\0') != std::string::npos)
        return false;
    std::string name = "/" + gameName + suffix;
    if (name.size() + 1 > kRequestNameBufferSize)
        return false;
    out = std::move(name);
    return true;
}

// Bytes are assembled one by one so that the words read the same on any host.
std::int32_t ReadBlockWord(const void* block, std::size_t offset) {
    const auto* p = static_cast<const volatile unsigned char*>(block) + offset;
    std::uint32_t v =
        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(v);
}

void WriteBlockWord(void* block, std::size_t offset, std::int32_t value) {
    auto* p = static_cast<volatile unsigned char*>(block) + offset;
    auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The word is little-endian in the block, as every word there; on such a
// host its native atomic operations read and write it as it stands.
static_assert(std::endian::native == std::endian::little, "the block's words are little-endian int32");

static std::int32_t* StateWord(const void* block) {
    return reinterpret_cast<std::int32_t*>(static_cast<char*>(const_cast<void*>(block)) + kRequestStateOffset);
}

std::int32_t LoadRequestState(const void* block) { return __atomic_load_n(StateWord(block), __ATOMIC_ACQUIRE); }

void StoreRequestState(void* block, std::int32_t state) { __atomic_store_n(StateWord(block), state, __ATOMIC_RELEASE); }

std::int32_t ExchangeRequestState(void* block, std::int32_t state) {
    return __atomic_exchange_n(StateWord(block), state, __ATOMIC_ACQ_REL);
}

bool ChangeRequestState(void* block, std::int32_t expected, std::int32_t desired) {
    return __atomic_compare_exchange_n(StateWord(block), &expected, desired, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

}  // namespace platform
