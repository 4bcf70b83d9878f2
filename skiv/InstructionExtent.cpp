#include "skiv/InstructionExtent.h"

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

}  // namespace

bool FindInstructionEnd(const unsigned char* code, std::size_t length, std::size_t start, std::size_t& end) {
    if (!code || start >= length)
        return false;
    InstructionWalk walk(code, length, start);
    if (!walk.Instruction())
        return false;
    end = walk.Cursor();
    return true;
}
