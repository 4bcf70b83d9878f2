// Operand fetching: each operand of the byte code read by its tag, and
// the conditions of the flow commands.
#include "skiv/SKIVMachine.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "skiv/SKIVMachineShared.h"

using namespace skiv_machine;


void SKIVMachine::ReadString(std::string& out) {
    CheckRead(1);
    const unsigned char* start = myCode + myIP;
    size_t remaining = static_cast<size_t>(myCodeLength - myIP);
    const void* end = std::memchr(start, 0, remaining);
    if (!end)
        ThrowCodeOutOfRange();
    size_t length = static_cast<const unsigned char*>(end) - start;
    out.assign(reinterpret_cast<const char*>(start), length);
    myIP += static_cast<int>((length + 2) & ~size_t(1));
}

// A numeric variable operand (tag 3): the machine's own VA variables are
// read directly, any other through its virtual Get. A stale variable reads as
// integer 0 once it is read as a number. False for a string or an agent.
bool SKIVMachine::FetchNumericVariable(int& integerValue, float& floatValue, bool& isInteger) {
    uint16_t index = ReadOp();
    if (index < kLocalVariableCount && ourDirectLocalVariables) {
        MarkLocalUsed(index);
        SKIVVar& variable = myLocalVariables[index];
        variable.PlainClearIfStale();
        if (variable.GetType() == SKIVVar::typeInteger) {
            integerValue = variable.GetInteger();
            isInteger = true;
            return true;
        }
        if (variable.GetType() == SKIVVar::typeFloat) {
            floatValue = variable.GetFloat();
            isInteger = false;
            return true;
        }
        return false;
    }
    SKIVVar* variable = CallVariableHandler(index);
    variable->ClearIfStale();
    if (variable->GetType() == SKIVVar::typeInteger) {
        variable->Get(SKIVVar::typeInteger, &integerValue);
        isInteger = true;
        return true;
    }
    if (variable->GetType() == SKIVVar::typeFloat) {
        variable->Get(SKIVVar::typeFloat, &floatValue);
        isInteger = false;
        return true;
    }
    return false;
}

int SKIVMachine::FetchIntegerRV() {
    switch (ReadOp()) {
    case 0: return ReadInteger();
    case 1: return RoundFloatToInteger(ReadFloat());
    case 3: {
        int integerValue = 0;
        float floatValue = 0.0f;
        bool isInteger = true;
        if (FetchNumericVariable(integerValue, floatValue, isInteger))
            return isInteger ? integerValue : RoundFloatToInteger(floatValue);
        break;
    }
    case 4: return CallIntegerHandler(ReadOp());
    case 7: return RoundFloatToInteger(CallFloatHandler(ReadOp()));
    default: break;
    }
    ThrowRunError(28);
}

float SKIVMachine::FetchFloatRV() {
    switch (ReadOp()) {
    case 0: return static_cast<float>(ReadInteger());
    case 1: return ReadFloat();
    case 3: {
        int integerValue = 0;
        float floatValue = 0.0f;
        bool isInteger = true;
        if (FetchNumericVariable(integerValue, floatValue, isInteger))
            return isInteger ? static_cast<float>(integerValue) : floatValue;
        break;
    }
    case 4: return static_cast<float>(CallIntegerHandler(ReadOp()));
    case 7: return CallFloatHandler(ReadOp());
    default: break;
    }
    ThrowRunError(28);
}

void SKIVMachine::FetchNumericRVSlow(int& integerValue, float& floatValue, bool& isInteger) {
    switch (ReadOp()) {
    case 0:
        integerValue = ReadInteger();
        isInteger = true;
        return;
    case 1:
        floatValue = ReadFloat();
        isInteger = false;
        return;
    case 3:
        if (FetchNumericVariable(integerValue, floatValue, isInteger))
            return;
        break;
    case 4:
        integerValue = CallIntegerHandler(ReadOp());
        isInteger = true;
        return;
    case 7:
        floatValue = CallFloatHandler(ReadOp());
        isInteger = false;
        return;
    default: break;
    }
    ThrowRunError(28);
}

void SKIVMachine::FetchStringRV(std::string& out) {
    switch (ReadOp()) {
    case 2: ReadString(out); return;
    case 3: {
        SKIVVar* variable = FetchVariable();
        if (!variable->IsStale() && variable->GetType() == SKIVVar::typeString) {
            std::string* text = nullptr;
            variable->Get(SKIVVar::typeString, &text);
            out = *text;
            return;
        }
        break;
    }
    case 5: CallStringHandler(ReadOp(), out); return;
    default: break;
    }
    ThrowRunError(18);
}

AgentHandle SKIVMachine::FetchAgentRV() {
    switch (ReadOp()) {
    case 3: {
        SKIVVar* variable = FetchVariable();
        if (!variable->IsStale() && variable->GetType() == SKIVVar::typeAgent)
            return variable->GetAgent();
        break;
    }
    case 6: return CallAgentHandler(ReadOp());
    default: break;
    }
    ThrowRunError(19);
}

SKIVVar SKIVMachine::FetchGenericRV() {
    SKIVVar result;
    switch (ReadOp()) {
    case 0: result.SetInteger(ReadInteger()); break;
    case 1: result.SetFloat(ReadFloat()); break;
    case 2: {
        std::string text;
        ReadString(text);
        result.SetString(text);
        break;
    }
    case 3: result = *FetchVariable(); break;
    case 4: result.SetInteger(CallIntegerHandler(ReadOp())); break;
    case 5: {
        std::string text;
        CallStringHandler(ReadOp(), text);
        result.SetString(text);
        break;
    }
    case 6: result.SetAgent(CallAgentHandler(ReadOp())); break;
    case 7: result.SetFloat(CallFloatHandler(ReadOp())); break;
    default: ThrowRunError(29);
    }
    return result;
}

const unsigned char* SKIVMachine::FetchRawData(int count, int size) {
    if (count < 0 || size < 0)
        ThrowCodeOutOfRange();
    uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(size);
    if ((count & 1) && (size & 1))
        ++bytes;
    if (static_cast<uint64_t>(static_cast<uint32_t>(myIP)) + bytes > static_cast<uint64_t>(myCodeLength))
        ThrowCodeOutOfRange();
    const unsigned char* data = myCode + myIP;
    myIP += static_cast<int>(bytes);
    return data;
}

namespace {

bool CompareStrings(int code, const std::string& left, const std::string& right) {
    int order = left.compare(right);
    switch (code) {
    case 1: return order == 0;
    case 2: return order != 0;
    case 3: return order > 0;
    case 4: return order < 0;
    case 5: return order >= 0;
    case 6: return order <= 0;
    default: return false;
    }
}

bool CompareAgents(int code, const AgentHandle& left, const AgentHandle& right) {
    if (code == 1)
        return left == right;
    if (code == 2)
        return left != right;
    ThrowRunError(27);
}

}  // namespace

bool SKIVMachine::EvaluateCondition() {
    bool result = false;
    int connector = 0;
    do {
        bool comparison;
        // The tag of the left operand, looked at without taking it.
        CheckRead(2);
        uint16_t tag;
        std::memcpy(&tag, myCode + myIP, 2);
        if (tag == 0 || tag == 1 || tag == 4 || tag == 7 || tag == 3) {
            SKIVVar* variable = nullptr;
            int leftInteger = 0;
            float leftFloat = 0.0f;
            bool leftIsInteger = true;
            if (tag == 3) {
                myIP += 2;
                variable = FetchVariable();
                if (IsOwnLocalVariable(variable)) {
                    // The machine's own variables are read without virtual calls.
                    variable->PlainClearIfStale();
                    if (variable->GetType() == SKIVVar::typeInteger) {
                        leftInteger = variable->GetInteger();
                        variable = nullptr;
                    } else if (variable->GetType() == SKIVVar::typeFloat) {
                        leftFloat = variable->GetFloat();
                        leftIsInteger = false;
                        variable = nullptr;
                    }
                } else if (variable->IsStale() || variable->GetType() == SKIVVar::typeInteger ||
                           variable->GetType() == SKIVVar::typeFloat) {
                    variable->ClearIfStale();
                    leftIsInteger = variable->GetType() == SKIVVar::typeInteger;
                    if (leftIsInteger)
                        variable->Get(SKIVVar::typeInteger, &leftInteger);
                    else
                        variable->Get(SKIVVar::typeFloat, &leftFloat);
                    variable = nullptr;
                }
            } else {
                FetchNumericRV(leftInteger, leftFloat, leftIsInteger);
            }
            uint16_t code = ReadOp();
            if (variable && variable->GetType() == SKIVVar::typeString) {
                std::string left = variable->GetString();
                std::string right;
                FetchStringRV(right);
                comparison = CompareStrings(code, left, right);
            } else if (variable) {
                AgentHandle left = variable->GetAgent();
                comparison = CompareAgents(code, left, FetchAgentRV());
            } else {
                int rightInteger = 0;
                float rightFloat = 0.0f;
                bool rightIsInteger = true;
                FetchNumericRV(rightInteger, rightFloat, rightIsInteger);
                // Two integers compare exactly; anything with a float compares
                // as 32-bit floats.
                bool integers = leftIsInteger && rightIsInteger;
                if (!integers) {
                    if (leftIsInteger)
                        leftFloat = static_cast<float>(leftInteger);
                    if (rightIsInteger)
                        rightFloat = static_cast<float>(rightInteger);
                }
                comparison = CompareNumbers(code, integers, leftInteger, leftFloat, rightInteger, rightFloat);
            }
        } else if (tag == 2 || tag == 5) {
            std::string left, right;
            FetchStringRV(left);
            uint16_t code = ReadOp();
            FetchStringRV(right);
            comparison = CompareStrings(code, left, right);
        } else if (tag == 6) {
            AgentHandle left = FetchAgentRV();
            uint16_t code = ReadOp();
            comparison = CompareAgents(code, left, FetchAgentRV());
        } else {
            ThrowRunError(29);
        }

        if (connector == 0)
            result = comparison;
        else if (connector == 1)
            result = result && comparison;
        else
            result = result || comparison;
        connector = ReadOp();
    } while (connector == 1 || connector == 2);
    return result;
}
