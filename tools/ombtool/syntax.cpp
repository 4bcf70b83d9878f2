// ombtool syntax PATH: writes the syntax file of the engine's dictionary.
#include <cstdio>

#include "skiv/SKIVDescription.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

// Declared ahead of its body because theSyntaxCommand holds its address, while the body hands
// theSyntaxCommand to UsageError.
static int Syntax(const std::vector<std::string>& args);

static const Subcommand theSyntaxCommand = {"syntax", "syntax PATH", Syntax};
static SubcommandRegistrar syntaxCommand(theSyntaxCommand);

static int Syntax(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return UsageError(theSyntaxCommand);
    // The tables are registered before SaveSyntax runs.
    SKIVDescription::RegisterTables();
    std::string whyNot;
    if (!SKIVDescription::SaveSyntax(args[0], &whyNot)) {
        // SaveSyntax leaves its reason in whyNot, which is printed here with the path before
        // kReportedError goes back.
        std::fprintf(stderr, "ombtool syntax: cannot write %s: %s\n", args[0].c_str(), whyNot.c_str());
        return kReportedError;
    }
    return kOk;
}

}  // namespace ombtool
