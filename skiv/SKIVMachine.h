#pragma once
// Runs one compiled script at a time: registers, stacks, operand fetching,
// the instruction budget, blocking and run errors. Dispatch goes through
// static tables built once from the command dictionary.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "agents/AgentHandle.h"
#include "common/BasicException.h"
#include "skiv/OpSpec.h"
#include "skiv/SKIVVar.h"

class MacroScript;
class Camera;
class Creature;
class OmbrelianArchive;

class SKIVMachine {
public:
    // The run-time error of a script; its text is the formatted message.
    class RunError : public BasicException {
    public:
        RunError() = default;
        explicit RunError(std::string text) : BasicException(std::move(text)) {}
    };
    // A script used a null or dead agent.
    class InvalidAgentHandle : public RunError {
    public:
        InvalidAgentHandle() = default;
        explicit InvalidAgentHandle(std::string text) : RunError(std::move(text)) {}
    };

    enum RunState { stateStopped = 0, stateRunning = 1, stateBlocked = 2 };

    SKIVMachine();
    virtual ~SKIVMachine();
    SKIVMachine(const SKIVMachine&) = delete;
    SKIVMachine& operator=(const SKIVMachine&) = delete;

    void StopScriptExecuting();

    // Handlers: the machine's own rows.
    static void Command_TARG(SKIVMachine& vm);
    static void Command_LOCK(SKIVMachine& vm);
    static void Command_UNLK(SKIVMachine& vm);
    static AgentHandle AgentRV_TARG(SKIVMachine& vm);
    static AgentHandle AgentRV_OWNR(SKIVMachine& vm);
    static AgentHandle AgentRV_FROM(SKIVMachine& vm);
    static AgentHandle AgentRV__IT_(SKIVMachine& vm);
    static SKIVVar* Variable_VAxx(SKIVMachine& vm);
    static SKIVVar* Variable_P1_(SKIVMachine& vm);
    static SKIVVar* Variable_P2_(SKIVMachine& vm);

    // Registers, for handlers.
    AgentHandle GetTarg() const { return myTarg; }
    AgentHandle GetOwner() const { return myOwner; }
    AgentHandle GetFrom() const { return myFrom; }
    AgentHandle GetIt() const { return myIt; }
    void SetTarg(const AgentHandle& targ) { myTarg = targ; }
    uint16_t GetCurrentIndex() const { return myCurrentIndex; }

    AgentHandle myTarg;
    AgentHandle myOwner;
    AgentHandle myFrom;
    AgentHandle myIt;
    bool myLock = false;
    SKIVVar myP1;
    SKIVVar myP2;
    SKIVVar myLocalVariables[100];
    uint16_t myCurrentIndex = 0;
};

// Argument of a run-error text, formatted by the checked formatter.
using RunErrorArgument = std::variant<long long, double, std::string>;

// Throws RunError with message index of catalogue tag "skiv" formatted with
// the arguments; never returns.
[[noreturn]] void ThrowRunErrorWith(int index, std::initializer_list<RunErrorArgument> arguments);
[[noreturn]] void ThrowInvalidAgentHandleWith(int index, std::initializer_list<RunErrorArgument> arguments);

namespace skiv_detail {
template <typename T>
RunErrorArgument ToRunErrorArgument(const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        return RunErrorArgument(static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return RunErrorArgument(static_cast<long long>(value));
    } else {
        return RunErrorArgument(std::string(value));
    }
}
}  // namespace skiv_detail

template <typename... Args>
[[noreturn]] void ThrowRunError(int index, const Args&... args) {
    ThrowRunErrorWith(index, {skiv_detail::ToRunErrorArgument(args)...});
}
template <typename... Args>
[[noreturn]] void ThrowInvalidAgentHandle(int index, const Args&... args) {
    ThrowInvalidAgentHandleWith(index, {skiv_detail::ToRunErrorArgument(args)...});
}
// Throws RunError carrying the caught exception's text.
[[noreturn]] void RethrowAsRunError(const BasicException& error);
