// ombtool uid: one new unique identifier.
#include <cstdio>

#include "common/UniqueIdentifier.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

// Declared first because kUid points to it and the body passes kUid to UsageError.
static int RunUid(const std::vector<std::string>& args);
static const Subcommand kUid{"uid", "uid", RunUid};
static SubcommandRegistrar uidCommand(kUid);

static int RunUid(const std::vector<std::string>& args) {
    // Takes no arguments: one stray word is enough for a usage error.
    if (!args.empty())
        return UsageError(kUid);
    std::printf("%s\n", GenerateUniqueIdentifier("", "").c_str());
    return kOk;
}

}  // namespace ombtool
