// Operand fetching: each operand of the byte code read by its tag, and
// the conditions of the flow commands.
#include "skiv/SKIVMachine.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "skiv/SKIVMachineShared.h"

using namespace skiv_machine;

// Fetches operands from the byte code at m_iP, where a 16-bit tag tells what follows, and
// evaluates the conditions built from them. The typed fetchers take the tag with ReadOp, then read
// a literal, read a variable or call a handler, leaving m_iP after the operand. A tag the fetcher
// does not accept ends in a run error. EvaluateCondition looks at the left operand's tag before
// taking it, because the tag decides which fetcher and which comparison apply.
void SKIVMachine::ReadString(std::string& out) {
    CheckRead(1);
    const unsigned char* start = m_code + m_iP;
    size_t remaining = static_cast<size_t>(m_codeLength - m_iP);
    // The search is bounded by the end of the code, so text without its terminating zero raises an
    // error instead of being read past the end.
    const void* end = std::memchr(start, 0, remaining);
    if (!end)
        ThrowCodeOutOfRange();
    size_t length = static_cast<const unsigned char*>(end) - start;
    out.assign(reinterpret_cast<const char*>(start), length);
    // Skips the text, its zero and a padding byte where needed to keep the length even: 3
    // characters take (3 + 2) & ~1 = 4 bytes, 4 characters take 6, and an empty string takes 2.
    m_iP += static_cast<int>((length + 2) & ~size_t(1));
}

// A numeric variable operand (after its tag): the machine's own VA
// variables are read directly, any other through its virtual Get. A stale
// variable reads as integer 0 once it is read as a number. False for a
// string or an agent.
bool SKIVMachine::FetchNumericVariable(ScriptNumber& number) {
    uint16_t index = ReadOp();
    // With direct access switched off, even the machine's own variables go through their handler.
    if (index < kLocalVariableCount && ourDirectLocalVariables) {
        MarkLocalUsed(index);
        return operand_decoder::TakePlainNumber(m_localVariables[index], number);
    }
    return operand_decoder::TakeNumber(*CallVariableHandler(index), number);
}

// What the decoder declines: literals cut short by the end of the code,
// variables that are stale, not our own or not numbers, and functions.
void SKIVMachine::FetchNumberInFull(ScriptNumber& number) {
    switch (ReadOp()) {
    case ByteCode::tagIntegerLiteral:
        number.integer = ReadInteger();
        number.isInteger = true;
        return;
    case ByteCode::tagFloatLiteral:
        number.floating = ReadFloat();
        number.isInteger = false;
        return;
    case ByteCode::tagVariable:
        // A string or agent variable gives false and falls through to the run error below; m_iP
        // has already passed the operand.
        if (FetchNumericVariable(number))
            return;
        break;
    case ByteCode::tagIntegerRV:
        number.integer = CallIntegerHandler(ReadOp());
        number.isInteger = true;
        return;
    case ByteCode::tagFloatRV:
        number.floating = CallFloatHandler(ReadOp());
        number.isInteger = false;
        return;
    default: break;
    }
    ThrowRunError(runErrorNumberExpected);
}

void SKIVMachine::FetchStringRV(std::string& out) {
    switch (ReadOp()) {
    case ByteCode::tagStringLiteral: ReadString(out); return;
    case ByteCode::tagVariable: {
        SKIVVar* variable = FetchVariable();
        // A stale variable is refused even if it last held a string, unlike in a number fetch,
        // where it reads as 0.
        if (!variable->IsStale() && variable->GetType() == SKIVVar::typeString) {
            std::string* text = nullptr;
            variable->Get(SKIVVar::typeString, &text);
            out = *text;
            return;
        }
        break;
    }
    case ByteCode::tagStringRV: CallStringHandler(ReadOp(), out); return;
    default: break;
    }
    ThrowRunError(runErrorStringExpected);
}

// An agent has no literal form, so it comes from a variable or from a handler.
AgentHandle SKIVMachine::FetchAgentRV() {
    switch (ReadOp()) {
    case ByteCode::tagVariable: {
        SKIVVar* variable = FetchVariable();
        if (!variable->IsStale() && variable->GetType() == SKIVVar::typeAgent)
            return variable->GetAgent();
        break;
    }
    case ByteCode::tagAgentRV: return CallAgentHandler(ReadOp());
    default: break;
    }
    ThrowRunError(runErrorAgentExpected);
}

// The tag alone decides the type of the result, so a caller that accepts several kinds must look
// at the type itself.
SKIVVar SKIVMachine::FetchGenericRV() {
    SKIVVar result;
    switch (ReadOp()) {
    case ByteCode::tagIntegerLiteral: result.SetInteger(ReadInteger()); break;
    case ByteCode::tagFloatLiteral: result.SetFloat(ReadFloat()); break;
    case ByteCode::tagStringLiteral: {
        std::string text;
        ReadString(text);
        result.SetString(text);
        break;
    }
    // Assigned to the result without a test of its type or staleness.
    case ByteCode::tagVariable: result = *FetchVariable(); break;
    case ByteCode::tagIntegerRV: result.SetInteger(CallIntegerHandler(ReadOp())); break;
    case ByteCode::tagStringRV: {
        std::string text;
        CallStringHandler(ReadOp(), text);
        result.SetString(text);
        break;
    }
    case ByteCode::tagAgentRV: result.SetAgent(CallAgentHandler(ReadOp())); break;
    case ByteCode::tagFloatRV: result.SetFloat(CallFloatHandler(ReadOp())); break;
    default: ThrowRunError(runErrorUnknownOperand);
    }
    return result;
}

// Returns a pointer into the code itself, not a copy, so it must not outlive the script's code. A
// count of 0 gives the current position and moves nothing.
const unsigned char* SKIVMachine::FetchRawData(int count, int size) {
    if (count < 0 || size < 0)
        ThrowCodeOutOfRange();
    // Widened before multiplying: two non-negative ints can overflow 32 bits but not 64.
    uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(size);
    // The product is odd when both factors are, and one padding byte follows: 3 items of 3 bytes
    // take 10 bytes, 3 items of 4 take 12.
    if ((count & 1) && (size & 1))
        ++bytes;
    // The sum is also made in 64 bits, so a huge size cannot wrap round and pass. Passing means
    // the cast to int below loses nothing.
    if (static_cast<uint64_t>(static_cast<uint32_t>(m_iP)) + bytes > static_cast<uint64_t>(m_codeLength))
        ThrowCodeOutOfRange();
    const unsigned char* data = m_code + m_iP;
    m_iP += static_cast<int>(bytes);
    return data;
}

namespace {

bool CompareStrings(uint16_t code, const std::string& left, const std::string& right) {
    // The sign of compare stands in for the two texts: "a" against "b" gives a negative number,
    // and less than 0 then means less than "b".
    return Compare(code, left.compare(right), 0);
}

// Agents have no order, so a comparison other than equal or not equal is a run error.
bool CompareAgents(uint16_t code, const AgentHandle& left, const AgentHandle& right) {
    if (code == ByteCode::compareEQ)
        return left == right;
    if (code == ByteCode::compareNE)
        return left != right;
    ThrowRunError(runErrorAgentComparison);
}

// The number a variable on the left of a comparison holds: the machine's
// own variables are read without virtual calls. False, with the variable as
// it was, for a string or an agent.
bool TakeNumber(const SKIVMachine& machine, SKIVVar& variable, ScriptNumber& number) {
    return machine.IsOwnLocalVariable(&variable) ? operand_decoder::TakePlainNumber(variable, number)
                                                 : operand_decoder::TakeNumber(variable, number);
}

}  // namespace

// Joins comparisons strictly from left to right, with no precedence of AND over OR: true OR false
// AND false is (true OR false) AND false, which is false. The right side is fetched even when the
// result is already settled, because fetching is what moves m_iP to the next connector.
bool SKIVMachine::EvaluateCondition() {
    using namespace ByteCode;
    bool result = false;
    // The end connector doubles as the mark of the first comparison, whose outcome is taken as it
    // is.
    uint16_t connector = connectEnd;
    do {
        bool comparison;
        // The tag of the left operand, looked at without taking it.
        CheckRead(2);
        const uint16_t tag = operand_decoder::Load<uint16_t>(m_code + m_iP);
        if (tag == tagIntegerLiteral || tag == tagFloatLiteral || tag == tagVariable || tag == tagIntegerRV ||
            tag == tagFloatRV) {
            // A variable holding a string or an agent decides the kind of
            // the right operand.
            SKIVVar* variable = nullptr;
            ScriptNumber left;
            if (tag == tagVariable) {
                // Decoding works on a copy of the position, so that when it declines, m_iP still
                // stands on the tag.
                uint32_t at = static_cast<uint32_t>(m_iP);
                if (operand_decoder::DecodePlainNumber(m_code, static_cast<uint32_t>(m_codeLength), at,
                                                       ourDirectLocalVariables ? m_localVariables : nullptr,
                                                       kLocalVariableCount, left)) {
                    m_iP = static_cast<int>(at);
                } else {
                    // Steps over the 2-byte tag, since FetchVariable expects to start at the
                    // index.
                    m_iP += 2;
                    variable = FetchVariable();
                    // Once the number is taken the pointer is cleared; a pointer still set below
                    // therefore means a string or an agent.
                    if (TakeNumber(*this, *variable, left))
                        variable = nullptr;
                }
            } else {
                // FetchNumber reads the tag itself, which is why it was only looked at above.
                left = FetchNumber();
            }
            const uint16_t code = ReadOp();
            if (variable && variable->GetType() == SKIVVar::typeString) {
                // Copied before the right operand is fetched, as that may call a handler while the
                // left value must stay as it was read.
                std::string leftText = variable->GetString();
                std::string right;
                FetchStringRV(right);
                comparison = CompareStrings(code, leftText, right);
            } else if (variable) {
                AgentHandle leftAgent = variable->GetAgent();
                comparison = CompareAgents(code, leftAgent, FetchAgentRV());
            } else {
                comparison = CompareNumbers(code, left, FetchNumber());
            }
        } else if (tag == tagStringLiteral || tag == tagStringRV) {
            std::string left, right;
            FetchStringRV(left);
            const uint16_t code = ReadOp();
            FetchStringRV(right);
            comparison = CompareStrings(code, left, right);
        } else if (tag == tagAgentRV) {
            AgentHandle left = FetchAgentRV();
            const uint16_t code = ReadOp();
            comparison = CompareAgents(code, left, FetchAgentRV());
        } else {
            ThrowRunError(runErrorUnknownOperand);
        }

        if (connector == connectEnd)
            result = comparison;
        else if (connector == connectAND)
            result = result && comparison;
        else
            result = result || comparison;
        // Takes the connector in either case, so m_iP ends after the whole condition. A value
        // other than AND or OR ends it.
        connector = ReadOp();
    } while (connector == connectAND || connector == connectOR);
    return result;
}
