/*
 * Checks how a fault becomes the text of a CStyleException, from the parts up to real traps.
 * Hand-built records go through BuildText with a fixture map file, and MapFileLookup is then tried
 * alone by address. The later tests raise real faults on the main thread, in a worker and inside a
 * function with a local object. Each of them calls InstallStructuredExceptionTranslator on the
 * faulting thread before the first fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/CStyleException.h"

namespace {

const std::string kMap = std::string(OMB_FIXTURES_DIR) + "/faults/program.map";

const char kAccessViolation[] =
    "EXCEPTION_ACCESS_VIOLATION\nThe thread attempted to read from or write to a virtual address for which it does "
    "not have the appropriate access.";

// Parameter 0 picks the wording of the access: 0 gives a read, 1 a write. Parameter 1 is the
// address that was touched, while `at` is the address shown in the heading and looked up in the
// map.
FaultRecord AccessViolation(uint64_t at, uintptr_t kind, uintptr_t target) {
    FaultRecord record;
    record.code = platform::kFaultAccessViolation;
    record.address = static_cast<uintptr_t>(at);
    record.numberParameters = 2;
    record.parameters[0] = kind;
    record.parameters[1] = target;
    return record;
}

}  // namespace

TEST(CStyleException, TextNamesTheAddressTheAccessAndTheMapSymbol) {
    EXPECT_EQ(CStyleException::BuildText(0xC0000005, AccessViolation(0x00401234, 0, 0), kMap),
              std::string("CSE0001: Caught C-style structured exception at 0x00401234\n\n") + kAccessViolation +
                  "\nAttempt was to read from address 0x00000000\n\nContained in: \"Agent::Update\" in Agent.obj\n");

    // 0x00401001 gives the same symbol as 0x00401000 in the lookup test below, so an address
    // inside a function is enough to name it.
    const std::string write = CStyleException::BuildText(0xC0000005, AccessViolation(0x00401001, 1, 0x10), kMap);
    EXPECT_NE(write.find("\nAttempt was to write to address 0x00000010\n\nContained in: \"_WinMain@16\" in main.obj\n"),
              std::string::npos)
        << write;
    // Kind 2 is neither read nor write, and the sentence then carries no verb before the address.
    const std::string unknown = CStyleException::BuildText(0xC0000005, AccessViolation(0x00401001, 2, 0), kMap);
    EXPECT_NE(unknown.find("Attempt was to unknown address 0x00000000"), std::string::npos) << unknown;

    FaultRecord odd;
    // An address above 32 bits prints sixteen digits instead of eight. Code 0xC0000135 has no
    // description, so the text shows it in decimal, 3221225781, followed by "Unknown type."
    odd.address = 0x0000560012345678;
    EXPECT_EQ(CStyleException::BuildText(0xC0000135, odd, ""),
              "CSE0001: Caught C-style structured exception at 0x0000560012345678\n\n3221225781\nUnknown type.\n\n"
              "No map file available");
    EXPECT_EQ(CStyleException::CodeText(0x80000003), "EXCEPTION_BREAKPOINT\nA breakpoint was encountered.");
    const std::string missing = CStyleException::BuildText(0x80000003, odd, kMap + ".missing");
    // The closing sentence is 21 characters long, so comparing the tail leaves the rest of the
    // text out of the check.
    EXPECT_EQ(missing.substr(missing.size() - 21), "No map file available");

    // The program's own map file (there is none beside the test) is read when
    // the text is asked for.
    CStyleException e(0xC0000094, odd);
    const std::string text = e.what();
    EXPECT_EQ(text.substr(0, 8), "CSE0001:");
    EXPECT_NE(text.find("EXCEPTION_INT_DIVIDE_BY_ZERO"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 21), "No map file available");
    EXPECT_STREQ(CStyleException(e).what(), text.c_str());
}

TEST(MapFileLookup, FindsTheSymbolAtOrBelowTheAddress) {
    struct Case {
        uint64_t address;
        const char* function;
        const char* object;
        bool found;
    };
    // An address between two symbols belongs to the nearest one at or below it: 0x004012ff lies
    // 0xcb past Agent::Update at 0x00401234. An address below them all still counts as found, with
    // placeholder names, whereas running off the end of the map clears `found`.
    const Case cases[] = {
        {0x00401234, "Agent::Update", "Agent.obj", true},  // exactly at a symbol
        {0x004012ff, "Agent::Update", "Agent.obj", true},
        {0x00401200, "Tick", "ticker.obj", true},
        {0x00401000, "_WinMain@16", "main.obj", true},
        {0x00401450, "_memcpy", "LIBC:memcpy.obj", true},
        {0x00400000, "NoClass::NoMethod", "NoObject.obj", true},  // below every symbol
        {0x00401600, "PassedEndOfMap::NoFunction", "NoObject.obj", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const MapFileLookupResult result = MapFileLookup(kMap, c.address);
        EXPECT_EQ(result.function, c.function);
        EXPECT_EQ(result.object, c.object);
        EXPECT_EQ(result.found, c.found);
        EXPECT_FALSE(result.openFailed);
    }
    // The file ends before a symbol above the address.
    const MapFileLookupResult end = MapFileLookup(std::string(OMB_FIXTURES_DIR) + "/faults/short.map", 0x00402000);
    // The names are the same placeholders as for an address below every symbol, so `found` is what
    // tells the two results apart.
    EXPECT_EQ(end.function, "NoClass::NoMethod");
    EXPECT_FALSE(end.found);
    EXPECT_TRUE(MapFileLookup(kMap + ".missing", 0).openFailed);
}

TEST(FaultTranslation, RealFaultsBecomeExceptionsAgainAndAgain) {
    InstallStructuredExceptionTranslator();
    struct Case {
        platform::FaultKind kind;
        uint32_t code;
        const char* detail;
    };
    // NullRead comes first and again last, because a translator installed once must still work
    // after other faults have been caught on the same thread.
    const Case cases[] = {
        {platform::FaultKind::NullRead, 0xC0000005, "Attempt was to read from address 0x00000000"},
        {platform::FaultKind::NullWrite, 0xC0000005, "Attempt was to write to address 0x00000000"},
        {platform::FaultKind::IntegerDivide, 0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {platform::FaultKind::IllegalInstruction, 0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
        {platform::FaultKind::Breakpoint, 0x80000003, "EXCEPTION_BREAKPOINT"},
        {platform::FaultKind::NullRead, 0xC0000005, "Attempt was to read from address 0x00000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        try {
            platform::RaiseFault(c.kind);
            ADD_FAILURE() << "no fault";
        } catch (const CStyleException& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            const std::string text = e.what();
            // These 50 characters stop right after "0x", since the address of a real fault differs
            // from build to build.
            EXPECT_EQ(text.substr(0, 50), "CSE0001: Caught C-style structured exception at 0x");
            EXPECT_NE(text.find(c.detail), std::string::npos) << text;
            EXPECT_NE(e.GetRecord().address, 0u);
        }
    }
}

TEST(FaultTranslation, WorksInAWorkerThreadThatInstallsIt) {
    std::string text;
    std::thread worker([&] {
        InstallStructuredExceptionTranslator();
        for (int round = 0; round < 2; ++round) {
            // An exception that left the thread function would end the whole process, so it is
            // caught here, through the base class.
            try {
                platform::RaiseFault(platform::FaultKind::NullRead);
            } catch (const BasicException& e) {
                text = e.what();
            }
        }
    });
    // The worker writes `text` without a lock, so the join must come before the checks read it.
    worker.join();
    EXPECT_EQ(text.substr(0, 8), "CSE0001:");
    EXPECT_NE(text.find("Attempt was to read from address 0x00000000"), std::string::npos) << text;
}

#if !defined(__clang__)
namespace {
struct CountOnExit {
    int& count;
    ~CountOnExit() { ++count; }
};

// The trapping load lies inside the cleanup region of a local object.
__attribute__((noinline, no_sanitize("address", "undefined"))) int ReadWithCleanup(volatile int* where,
                                                                                   int& destroyed) {
    CountOnExit guard{destroyed};
    // The pointer variable is itself volatile, so the compiler must reload it and cannot conclude
    // that it is null and drop the trapping read.
    volatile int* volatile at = where;
    return *at;
}
}  // namespace
#endif

TEST(FaultTranslation, UnwindingRunsTheDestructorsOfTheFaultingFunction) {
#if defined(__clang__)
    GTEST_SKIP() << "clang unwinds a trapping instruction only through frames without cleanups";
#else
    InstallStructuredExceptionTranslator();
    int destroyed = 0;
    EXPECT_THROW(ReadWithCleanup(nullptr, destroyed), CStyleException);
    // Zero would mean that unwinding skipped the guard in the faulting frame, and two that it ran
    // twice.
    EXPECT_EQ(destroyed, 1);
#endif
}
