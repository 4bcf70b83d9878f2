#pragma once
// FNV-1a, 64 bits: a quick hash for tables of names and the like, where an
// even spread matters and an attacker's choice of input does not.
#include <cstdint>

class Fnv1a {
public:
    static constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
    static constexpr std::uint64_t kPrime = 1099511628211ull;

    // Takes one value (a byte, or a whole word) into the hash.
    void Mix(std::uint64_t value) { m_hash = (m_hash ^ value) * kPrime; }
    std::uint64_t Value() const { return m_hash; }

private:
    std::uint64_t m_hash = kOffsetBasis;
};
