// ombtool: the companion command-line tool for content authors, outside
// tools and tests. Each subcommand lives in a file of its own.
#include "tools/ombtool/Subcommand.h"

#include "common/DataDirectory.h"
#include "platform/Signals.h"
#include "tools/ombtool/PrivateRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

namespace ombtool {

static std::vector<Subcommand>& Registry() {
    static std::vector<Subcommand> commands;
    return commands;
}

SubcommandRegistrar::SubcommandRegistrar(const Subcommand& command) { Registry().push_back(command); }

const std::vector<Subcommand>& AllSubcommands() {
    auto& commands = Registry();
    std::sort(commands.begin(), commands.end(),
              [](const Subcommand& a, const Subcommand& b) { return std::strcmp(a.name, b.name) < 0; });
    return commands;
}

int UsageError(const Subcommand& command) {
    std::fprintf(stderr, "usage: ombtool %s\n", command.usage);
    return kUsage;
}

static int Help(const std::vector<std::string>&) {
    std::printf("usage: ombtool SUBCOMMAND [ARGUMENTS]\n");
    for (const auto& command : AllSubcommands())
        std::printf("  ombtool %s\n", command.usage);
    // Where compile and run find the demo game when no directory is given.
    std::printf("%s", DataDirectory().Describe().c_str());
    return kOk;
}

static SubcommandRegistrar helpCommand({"help", "help", Help});

static int RunSubcommand(int argc, char** argv) {
    if (argc < 2) {
        Help({});
        return kUsage;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& command : AllSubcommands()) {
        if (std::strcmp(command.name, argv[1]) == 0) {
            try {
                const PrivateRegistry registry;
                return command.run(args);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return kReportedError;
            }
        }
    }
    std::fprintf(stderr, "ombtool: unknown subcommand '%s' (see 'ombtool help')\n", argv[1]);
    return kUsage;
}

// Standard output is written through its buffer: only closing it tells
// whether everything reached its file (a full device among the reasons it
// may not). Output that was lost fails a subcommand that had succeeded.
static int CloseStandardOutput(int code) {
    const bool failedBefore = std::ferror(stdout) != 0;
    if (std::fclose(stdout) == 0 && !failedBefore)
        return code;
    std::fprintf(stderr, "ombtool: standard output could not be written\n");
    return code == kOk ? kReportedError : code;
}

}  // namespace ombtool

int main(int argc, char** argv) {
    // An output whose reader has gone (ombtool ... | head) is a write error
    // like any other: the subcommand fails with its folders removed.
    platform::IgnoreBrokenPipes();
    return ombtool::CloseStandardOutput(ombtool::RunSubcommand(argc, argv));
}
