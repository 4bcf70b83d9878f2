// ombtool fault KIND: raises a real processor fault (null-read, null-write,
// divide, illegal) and prints the exception it was translated into.
#include <cstdio>
#include <cstring>

#include "common/CStyleException.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

// Looks the one argument up in a small table, raises the matching fault and catches it as a
// CStyleException, whose text goes to standard output. The exit code is kReportedError even when
// the translation works, so a caller must tell the outcomes apart by the text and its stream.
static int RunFault(const std::vector<std::string>& args);
static const Subcommand kFault{"fault", "fault null-read|null-write|divide|illegal", RunFault};
static SubcommandRegistrar faultCommand(kFault);

static int RunFault(const std::vector<std::string>& args) {
    struct Kind {
        const char* name;
        platform::FaultKind kind;
    };
    static const Kind kKinds[] = {{"null-read", platform::FaultKind::NullRead},
                                  {"null-write", platform::FaultKind::NullWrite},
                                  {"divide", platform::FaultKind::IntegerDivide},
                                  {"illegal", platform::FaultKind::IllegalInstruction}};
    if (args.size() != 1)
        return UsageError(kFault);
    for (const Kind& kind : kKinds) {
        if (args[0] != kind.name)
            continue;
        // Must come before RaiseFault: the catch below sees the fault only once it is translated
        // into a C++ exception.
        InstallStructuredExceptionTranslator();
        try {
            platform::RaiseFault(kind.kind);
        } catch (const CStyleException& e) {
            std::printf("%s\n", e.what());
            return kReportedError;
        }
        // Reached only if RaiseFault returns normally.
        std::fprintf(stderr, "no fault was raised\n");
        return kReportedError;
    }
    return UsageError(kFault);
}

}  // namespace ombtool
