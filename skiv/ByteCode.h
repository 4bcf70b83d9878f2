#pragma once
// The compiled form of a script: a flat little-endian byte array written by
// the Orderiser and read by the machine and the handlers. Every item is 2 or
// 4 bytes long and starts at an even offset, but 32-bit items may sit at
// offsets that are 2 modulo 4, so nothing here assumes alignment.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/LittleEndian.h"

namespace ByteCode {

// Opcodes the compiler writes by itself (positions in the command table).
constexpr std::uint16_t kOpcodeGOTO = 16;
constexpr std::uint16_t kOpcodeSTOP = 17;

// Operand tags.
enum Tag : std::uint16_t {
    tagIntegerLiteral = 0,
    tagFloatLiteral = 1,
    tagStringLiteral = 2,
    tagVariable = 3,
    tagIntegerRV = 4,
    tagStringRV = 5,
    tagAgentRV = 6,
    tagFloatRV = 7,
};

// Comparison codes of a condition.
enum Comparison : std::uint16_t {
    compareEQ = 1,
    compareNE = 2,
    compareGT = 3,
    compareLT = 4,
    compareGE = 5,
    compareLE = 6
};

// Connectors of a condition; 0 ends it.
enum Connector : std::uint16_t { connectEnd = 0, connectAND = 1, connectOR = 2 };

// Flow kinds of the command records.
enum FlowKind : int {
    flowNone = 0,
    flowDOIF = 1,
    flowELIF = 2,
    flowELSE = 3,
    flowENDI = 4,
    flowENUM = 5,
    flowESEE = 6,
    flowETCH = 7,
    flowNEXT = 8,
    flowREPS = 9,
    flowREPE = 10,
    flowLOOP = 11,
    flowUNTL = 12,
    flowEVER = 13,
    flowSUBR = 14,
    flowEPAS = 15,
    flowECON = 16,
};

// Raw little-endian access at any offset. The caller has checked the bounds.
using ::GetU16;
using ::GetU32;
using ::PutU16;
using ::PutU32;
inline std::int32_t GetI32(const unsigned char* at) { return static_cast<std::int32_t>(GetU32(at)); }
inline float GetFloat(const unsigned char* at) {
    std::uint32_t bits = GetU32(at);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Bytes a string of n characters takes: the characters, the zero byte, and
// one more zero when n + 1 is odd.
constexpr std::size_t StringSize(std::size_t n) { return (n + 2) & ~std::size_t{1}; }
// Bytes a byte string of n values takes: the u32 count, the values, and a
// zero byte when n is odd.
constexpr std::size_t ByteStringSize(std::size_t n) { return 4 + ((n + 1) & ~std::size_t{1}); }

// Bounds-checked reading of a code array; each Read advances the cursor.
// A read that would pass the end of the code answers false and leaves the
// cursor where it was.
class Reader {
public:
    Reader(const unsigned char* code, std::size_t length) : m_code(code), m_length(length) {}

    std::size_t Remaining(std::size_t cursor) const { return cursor <= m_length ? m_length - cursor : 0; }

    bool ReadU16(std::size_t& cursor, std::uint16_t& value) const {
        if (Remaining(cursor) < 2)
            return false;
        value = GetU16(m_code + cursor);
        cursor += 2;
        return true;
    }
    bool ReadI32(std::size_t& cursor, std::int32_t& value) const {
        if (Remaining(cursor) < 4)
            return false;
        value = GetI32(m_code + cursor);
        cursor += 4;
        return true;
    }
    bool ReadFloat(std::size_t& cursor, float& value) const {
        if (Remaining(cursor) < 4)
            return false;
        value = GetFloat(m_code + cursor);
        cursor += 4;
        return true;
    }
    // The characters up to the zero byte, which must lie inside the code; the
    // cursor moves past the string and its padding (not beyond the end).
    bool ReadString(std::size_t& cursor, std::string& value) const {
        std::size_t left = Remaining(cursor);
        const void* zero = left ? std::memchr(m_code + cursor, 0, left) : nullptr;
        if (!zero)
            return false;
        std::size_t n = static_cast<const unsigned char*>(zero) - (m_code + cursor);
        value.assign(reinterpret_cast<const char*>(m_code + cursor), n);
        std::size_t size = StringSize(n);
        cursor += size <= left ? size : left;
        return true;
    }
    // n elements of size bytes each; the cursor moves by n * size, plus one
    // when both are odd.
    bool ReadRaw(std::size_t& cursor, std::size_t n, std::size_t size, const unsigned char*& data) const {
        std::size_t left = Remaining(cursor);
        if (size != 0 && n > left / size)
            return false;
        std::size_t bytes = n * size;
        std::size_t step = bytes + ((n & 1) && (size & 1) ? 1 : 0);
        if (step > left)
            return false;
        data = m_code + cursor;
        cursor += step;
        return true;
    }

private:
    const unsigned char* m_code;
    std::size_t m_length;
};

// Appending writer used by the compiler.
class Writer {
public:
    Writer() { m_code.reserve(16384); }

    std::size_t Length() const { return m_code.size(); }
    const std::vector<unsigned char>& Code() const { return m_code; }
    void Clear() { m_code.clear(); }

    void AppendU16(std::uint16_t value) {
        unsigned char bytes[2];
        PutU16(bytes, value);
        m_code.insert(m_code.end(), bytes, bytes + 2);
    }
    void AppendU32(std::uint32_t value) {
        unsigned char bytes[4];
        PutU32(bytes, value);
        m_code.insert(m_code.end(), bytes, bytes + 4);
    }
    void AppendI32(std::int32_t value) { AppendU32(static_cast<std::uint32_t>(value)); }
    void AppendFloat(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        AppendU32(bits);
    }
    void AppendByte(unsigned char value) { m_code.push_back(value); }
    // The characters, the zero byte and the padding. A reader stops at the
    // first zero, so the characters end at the first zero too: writer and
    // reader then agree on where the next item starts.
    void AppendString(const std::string& text) {
        std::size_t n = text.find('\0');
        if (n == std::string::npos)
            n = text.size();
        m_code.insert(m_code.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        m_code.resize(m_code.size() + StringSize(n) - n, 0);
    }
    // Overwrites a u32 written earlier; an offset outside the code is ignored
    // (it only happens on the way to a compile error).
    void PatchU32(std::size_t offset, std::uint32_t value) {
        if (offset > m_code.size() || m_code.size() - offset < 4)
            return;
        PutU32(m_code.data() + offset, value);
    }
    std::uint32_t GetU32At(std::size_t offset) const {
        if (offset > m_code.size() || m_code.size() - offset < 4)
            return 0;
        return GetU32(m_code.data() + offset);
    }

private:
    std::vector<unsigned char> m_code;
};

}  // namespace ByteCode
