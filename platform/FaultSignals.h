#pragma once
// Processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP) become calls to
// a thrower on the faulting thread, which throws an exception of the program
// from inside the signal handler. The handler runs on an alternate stack of
// the thread, so a fault with an exhausted stack is still reported; the
// exception unwinds through the signal frame into the code that faulted.
//
// Every thread of the program installs the handlers first thing. A fault on
// a thread that did not gets the system's default action.
#include <cstdint>

namespace platform {

// The fault as the program's exception carries it: code, flags, nested
// record, fault address (the instruction), parameters. For an access
// violation parameter 0 is 0 for a read, 1 for a write, 2 when unknown, and
// parameter 1 the address accessed.
struct FaultRecord {
    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    std::uintptr_t nestedRecord = 0;
    std::uintptr_t address = 0;
    std::uint32_t numberParameters = 0;
    std::uintptr_t parameters[15] = {};
};

// Fault codes.
enum : std::uint32_t {
    kFaultBreakpoint = 0x80000003,
    kFaultAccessViolation = 0xC0000005,
    kFaultIllegalInstruction = 0xC000001D,
    kFaultFloatDenormalOperand = 0xC000008D,
    kFaultArrayBoundsExceeded = 0xC000008C,
    kFaultFloatDivideByZero = 0xC000008E,
    kFaultFloatInexactResult = 0xC000008F,
    kFaultFloatInvalidOperation = 0xC0000090,
    kFaultFloatOverflow = 0xC0000091,
    kFaultFloatUnderflow = 0xC0000093,
    kFaultIntegerDivideByZero = 0xC0000094,
    kFaultIntegerOverflow = 0xC0000095,
};

// Must not return: it throws the program's exception for the record.
using FaultThrower = void (*)(const FaultRecord& record);

// Installs the handlers (once per process) and the calling thread's
// alternate stack, which lives until the thread ends.
void InstallFaultHandlers(FaultThrower thrower);

// Raises a real processor fault of the kind on the calling thread, from an
// instruction built without sanitizer instrumentation. For tests and the
// fault subcommand of ombtool.
enum class FaultKind { NullRead, NullWrite, IntegerDivide, IllegalInstruction, Breakpoint };
int RaiseFault(FaultKind kind);

// The full path of the running program ("" when it cannot be found).
const char* GetProgramPath();

}  // namespace platform
