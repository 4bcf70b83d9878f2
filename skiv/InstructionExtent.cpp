#include "skiv/InstructionExtent.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "skiv/ByteCode.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"

namespace {

using namespace ByteCode;

// Values and second words inside one another, counted as the compiler
// counts them; code nested deeper was not written by it, and the walk,
// which recurses, stops there.
constexpr int kDeepestNesting = Orderiser::kMaxNesting + 1;

class InstructionWalk {
public:
    InstructionWalk(const unsigned char* code, std::size_t length, std::size_t start)
        : m_reader(code, length), m_cursor(start) {}

    bool Instruction() { return Row(tableCommands, 0); }
    std::size_t Cursor() const { return m_cursor; }

private:
    // A row's number, then its operands.
    bool Row(int table, int depth) {
        std::uint16_t id;
        if (depth > kDeepestNesting || !m_reader.ReadU16(m_cursor, id))
            return false;
        const std::vector<OpSpec>& rows = SKIVDescription::GetTable(table);
        if (id >= rows.size())
            return false;
        const OpSpec& row = rows[id];
        for (char letter : row.GetParameters()) {
            if (!Operand(letter, row, depth))
                return false;
        }
        return true;
    }

    bool Operand(char letter, const OpSpec& row, int depth) {
        std::int32_t skipped;
        switch (letter) {
        case '-':
        case '#': return m_reader.ReadI32(m_cursor, skipped);
        case '*': return Row(row.GetSubTableId(), depth + 1);
        case 'a':
        case 's':
        case 'd':
        case 'f':
        case 'i':
        case 'm': return Value(depth);
        case 'v': return Row(tableVariables, depth + 1);
        case 'b': {
            const unsigned char* data;
            return m_reader.ReadI32(m_cursor, skipped) && skipped >= 0 &&
                   m_reader.ReadRaw(m_cursor, static_cast<std::size_t>(skipped), 1, data);
        }
        case 'c': return Condition(depth);
        default: return true;
        }
    }

    // A tagged operand: a literal, or a variable or value function with its
    // own operands.
    bool Value(int depth) {
        std::uint16_t tag;
        if (!m_reader.ReadU16(m_cursor, tag))
            return false;
        std::int32_t skipped;
        switch (tag) {
        case tagIntegerLiteral:
        case tagFloatLiteral: return m_reader.ReadI32(m_cursor, skipped);
        case tagStringLiteral: return m_reader.ReadString(m_cursor, m_text);
        case tagVariable: return Row(tableVariables, depth + 1);
        case tagIntegerRV: return Row(tableIntegerRVs, depth + 1);
        case tagStringRV: return Row(tableStringRVs, depth + 1);
        case tagAgentRV: return Row(tableAgentRVs, depth + 1);
        case tagFloatRV: return Row(tableFloatRVs, depth + 1);
        default: return false;
        }
    }

    // Comparisons joined by AND and OR, ended by any other connector, as
    // the machine reads them.
    bool Condition(int depth) {
        for (;;) {
            std::uint16_t comparison, connector;
            if (!Value(depth) || !m_reader.ReadU16(m_cursor, comparison) || !Value(depth) ||
                !m_reader.ReadU16(m_cursor, connector))
                return false;
            if (connector != connectAND && connector != connectOR)
                return true;
        }
    }

    Reader m_reader;
    std::size_t m_cursor;
    // A string literal passed over (kept here, out of the recursion's frames).
    std::string m_text;
};

// How deeply the machine nests rows (value functions, variables, second
// words) when it reads code at each offset, as it may after a jump to any
// offset. The code is walked from its end to its start: a value's operands
// and a condition's later comparisons lie after it, so they are known, and
// read once, before it is. Depths count a row and the rows inside it, up to
// one past the limit; a read that fails ends the reading, and only the rows
// read before it count.
class NestingWalk {
public:
    NestingWalk(const unsigned char* code, std::size_t length)
        : m_reader(code, length), m_code(code), m_length(length), m_values(length), m_conditions(length) {}

    bool WithinLimit() {
        // The first zero byte at or after q + 2, where a string literal of a
        // value at q ends.
        std::size_t zero = m_length;
        for (std::size_t q = m_length; q-- > 0;) {
            if (q + 2 < m_length && m_code[q + 2] == 0)
                zero = q + 2;
            m_values[q] = MeasureValue(q, zero);
            m_conditions[q] = MeasureCondition(q);
            // A command here counts from level 0, its own row not counted.
            const Reading instruction = Row(tableCommands, q, 0);
            if (m_values[q].depth > kDeepestNesting || m_conditions[q].depth > kDeepestNesting ||
                instruction.depth > kDeepestNesting + 1)
                return false;
        }
        return true;
    }

private:
    static constexpr std::uint32_t kNoEnd = 0xFFFFFFFFu;
    static constexpr std::uint16_t kTooDeep = kDeepestNesting + 2;

    // What reading at an offset comes to: where it ends (kNoEnd: it fails)
    // and the rows nested in it.
    struct Reading {
        std::uint32_t end = kNoEnd;
        std::uint16_t depth = 0;
    };
    static std::uint16_t Deeper(std::uint16_t depth) { return depth >= kTooDeep ? kTooDeep : depth + 1; }

    Reading At(const std::vector<Reading>& readings, std::size_t at) const {
        return at < m_length ? readings[at] : Reading{};
    }

    Reading MeasureValue(std::size_t q, std::size_t zero) {
        std::size_t cursor = q;
        std::uint16_t tag;
        if (!m_reader.ReadU16(cursor, tag))
            return {};
        std::int32_t skipped;
        switch (tag) {
        case tagIntegerLiteral:
        case tagFloatLiteral:
            return m_reader.ReadI32(cursor, skipped) ? Reading{static_cast<std::uint32_t>(cursor), 0} : Reading{};
        case tagStringLiteral: {
            if (zero >= m_length)
                return {};
            const std::size_t size = StringSize(zero - cursor);
            return {static_cast<std::uint32_t>(cursor + size <= m_length ? cursor + size : m_length), 0};
        }
        case tagVariable: return Row(tableVariables, cursor, 1);
        case tagIntegerRV: return Row(tableIntegerRVs, cursor, 1);
        case tagStringRV: return Row(tableStringRVs, cursor, 1);
        case tagAgentRV: return Row(tableAgentRVs, cursor, 1);
        case tagFloatRV: return Row(tableFloatRVs, cursor, 1);
        default: return {};
        }
    }

    // Comparisons joined by AND and OR, the rest of the chain known already.
    Reading MeasureCondition(std::size_t q) {
        const Reading left = m_values[q];
        Reading reading{kNoEnd, left.depth};
        std::size_t cursor = left.end;
        std::uint16_t comparison, connector;
        if (left.end == kNoEnd || !m_reader.ReadU16(cursor, comparison))
            return reading;
        const Reading right = At(m_values, cursor);
        reading.depth = std::max(reading.depth, right.depth);
        cursor = right.end;
        if (right.end == kNoEnd || !m_reader.ReadU16(cursor, connector))
            return reading;
        if (connector != connectAND && connector != connectOR)
            return {static_cast<std::uint32_t>(cursor), reading.depth};
        const Reading rest = At(m_conditions, cursor);
        return {rest.end, std::max(reading.depth, rest.depth)};
    }

    // A row at p and its operands; level counts the rows it lies in, which
    // bounds the rows read in place (variables and second words).
    Reading Row(int table, std::size_t p, int level) {
        std::size_t cursor = p;
        std::uint16_t id;
        if (level > kDeepestNesting || !m_reader.ReadU16(cursor, id))
            return {kNoEnd, level > kDeepestNesting ? kTooDeep : std::uint16_t{0}};
        const std::vector<OpSpec>& rows = SKIVDescription::GetTable(table);
        if (id >= rows.size())
            return {};
        const OpSpec& row = rows[id];
        std::uint16_t inside = 0;
        for (char letter : row.GetParameters()) {
            Reading operand;
            std::int32_t skipped;
            switch (letter) {
            case '-':
            case '#':
                if (m_reader.ReadI32(cursor, skipped))
                    operand.end = static_cast<std::uint32_t>(cursor);
                break;
            case '*': operand = Row(row.GetSubTableId(), cursor, level + 1); break;
            case 'v': operand = Row(tableVariables, cursor, level + 1); break;
            case 'a':
            case 's':
            case 'd':
            case 'f':
            case 'i':
            case 'm': operand = At(m_values, cursor); break;
            case 'c': operand = At(m_conditions, cursor); break;
            case 'b': {
                const unsigned char* data;
                if (m_reader.ReadI32(cursor, skipped) && skipped >= 0 &&
                    m_reader.ReadRaw(cursor, static_cast<std::size_t>(skipped), 1, data))
                    operand.end = static_cast<std::uint32_t>(cursor);
                break;
            }
            default: operand.end = static_cast<std::uint32_t>(cursor); break;
            }
            inside = std::max(inside, operand.depth);
            if (operand.end == kNoEnd)
                return {kNoEnd, Deeper(inside)};
            cursor = operand.end;
        }
        return {static_cast<std::uint32_t>(cursor), Deeper(inside)};
    }

    Reader m_reader;
    const unsigned char* m_code;
    std::size_t m_length;
    // A value, and a condition, read at each offset.
    std::vector<Reading> m_values;
    std::vector<Reading> m_conditions;
};

}  // namespace

bool ValuesNestWithinLimit(const unsigned char* code, std::size_t length) {
    if (!code || length == 0)
        return true;
    return NestingWalk(code, length).WithinLimit();
}

bool FindInstructionEnd(const unsigned char* code, std::size_t length, std::size_t start, std::size_t& end) {
    if (!code || start >= length)
        return false;
    InstructionWalk walk(code, length, start);
    if (!walk.Instruction())
        return false;
    end = walk.Cursor();
    return true;
}
