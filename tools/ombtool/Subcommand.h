#pragma once
// The subcommands of ombtool register themselves, one source file each.
#include <string>
#include <vector>

namespace ombtool {

// Exit codes shared by every subcommand.
enum ExitCode { kOk = 0, kReportedError = 1, kUsage = 2 };

struct Subcommand {
    const char* name;
    const char* usage;                                 // the usage line printed by "ombtool help"
    int (*run)(const std::vector<std::string>& args);  // args after the name
};

struct SubcommandRegistrar {
    explicit SubcommandRegistrar(const Subcommand& command);
};

const std::vector<Subcommand>& AllSubcommands();

// Prints "usage: ombtool <usage>" to standard error and answers kUsage.
int UsageError(const Subcommand& command);

}  // namespace ombtool
