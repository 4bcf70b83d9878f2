#include "platform/FaultSignals.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

namespace platform {

namespace {

std::atomic<FaultThrower> g_thrower{nullptr};

// Room for the handler, building the exception and the unwinder's work
// (sanitizer builds use larger frames).
constexpr size_t kAltStackSize = 256 * 1024;

// The thread's alternate stack; the one it had before (a runtime's own, for
// example) is put back when the thread ends.
struct ThreadFaultState {
    void* stack = nullptr;
    stack_t previous{};
    bool installed = false;
    bool inHandler = false;

    ~ThreadFaultState() {
        if (!stack)
            return;
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == stack) {
            if (previous.ss_flags & SS_DISABLE) {
                stack_t off{};
                off.ss_flags = SS_DISABLE;
                sigaltstack(&off, nullptr);
            } else {
                sigaltstack(&previous, nullptr);
            }
        }
        munmap(stack, kAltStackSize);
    }
};

thread_local ThreadFaultState t_state;

uint32_t FpeCode(int siCode) {
    switch (siCode) {
    case FPE_INTDIV: return kFaultIntegerDivideByZero;
    case FPE_INTOVF: return kFaultIntegerOverflow;
    case FPE_FLTDIV: return kFaultFloatDivideByZero;
    case FPE_FLTOVF: return kFaultFloatOverflow;
    case FPE_FLTUND: return kFaultFloatUnderflow;
    case FPE_FLTRES: return kFaultFloatInexactResult;
    case FPE_FLTSUB: return kFaultArrayBoundsExceeded;
    default: return kFaultFloatInvalidOperation;
    }
}

void DefaultAction(int sig) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    // Returning re-runs the faulting instruction, which now ends the process.
}

void Handler(int sig, siginfo_t* info, void* context) {
    FaultThrower thrower = g_thrower.load(std::memory_order_acquire);
    if (!thrower || !t_state.installed || t_state.inHandler) {
        DefaultAction(sig);
        if (sig == SIGTRAP)
            raise(sig);
        return;
    }
    t_state.inHandler = true;

    FaultRecord record;
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    record.address = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    const unsigned long errorCode = static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_ERR]);
#elif defined(__i386__)
    record.address = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
    const unsigned long errorCode = static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_ERR]);
#elif defined(__aarch64__)
    record.address = static_cast<uintptr_t>(uc->uc_mcontext.pc);
    const unsigned long errorCode = ~0ul;
#else
    record.address = reinterpret_cast<uintptr_t>(info->si_addr);
    const unsigned long errorCode = ~0ul;
#endif
    switch (sig) {
    case SIGSEGV:
    case SIGBUS: record.code = kFaultAccessViolation; record.numberParameters = 2;
#if defined(__x86_64__) || defined(__i386__)
        // The page-fault error code: bit 1 set for a write. Only a page fault
        // (SIGSEGV with a fault address) carries one.
        if (sig == SIGSEGV && (info->si_code == SEGV_MAPERR || info->si_code == SEGV_ACCERR))
            record.parameters[0] = (errorCode & 2) ? 1 : 0;
        else
            record.parameters[0] = 2;
#else
        (void)errorCode;
        record.parameters[0] = 2;
#endif
        record.parameters[1] = reinterpret_cast<uintptr_t>(info->si_addr);
        break;
    case SIGFPE: record.code = FpeCode(info->si_code); break;
    case SIGILL: record.code = kFaultIllegalInstruction; break;
    default: record.code = kFaultBreakpoint; break;
    }
    t_state.inHandler = false;
    thrower(record);
    // A thrower that returns: let the system end the process.
    DefaultAction(sig);
}

void InstallProcessHandlers() {
    struct sigaction action {};
    action.sa_sigaction = Handler;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: the handler leaves by an exception, never through the
    // signal return, so the signal must not stay blocked after it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP})
        sigaction(sig, &action, nullptr);
}

}  // namespace

void InstallFaultHandlers(FaultThrower thrower) {
    g_thrower.store(thrower, std::memory_order_release);
    static std::once_flag once;
    std::call_once(once, InstallProcessHandlers);

    if (!t_state.stack) {
        void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (stack == MAP_FAILED)
            return;
        stack_t alt{};
        alt.ss_sp = stack;
        alt.ss_size = kAltStackSize;
        alt.ss_flags = 0;
        if (sigaltstack(&alt, &t_state.previous) != 0) {
            munmap(stack, kAltStackSize);
            return;
        }
        t_state.stack = stack;
    }
    t_state.installed = true;
}

// The faulting instructions are built without sanitizer instrumentation, so
// the processor, not a sanitizer, reports the fault.
__attribute__((noinline, no_sanitize("address", "undefined"))) int RaiseFault(FaultKind kind) {
    volatile int* volatile nowhere = nullptr;
    volatile int numerator = 1;
    volatile int divisor = 0;
    switch (kind) {
    case FaultKind::NullRead: return *nowhere;
    case FaultKind::NullWrite: *nowhere = 1; return 0;
    case FaultKind::IntegerDivide: return numerator / divisor;
    case FaultKind::IllegalInstruction: __builtin_trap();
    case FaultKind::Breakpoint:
#if defined(__x86_64__) || defined(__i386__)
        __asm__ volatile("int3");
#else
        raise(SIGTRAP);
#endif
        return 0;
    }
    return 0;
}

const char* GetProgramPath() {
    static const std::string path = [] {
        char buffer[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    }();
    return path.c_str();
}

}  // namespace platform
