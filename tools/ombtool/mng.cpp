// ombtool mng ...: the music file and its script. Each word after "mng" is a
// subcommand of its own (mng_*.cpp).
#include <cstdio>

#include "tools/ombtool/MngSubcommand.h"

namespace ombtool {

// Dispatches the word after "mng" to a command that registered itself, and gives those commands
// shared file reading and error reporting. The list is a function-local static because registrars
// in other files run during static initialisation, in no fixed order between files; the first one
// to call builds it.
static std::vector<Subcommand>& MngRegistry() {
    static std::vector<Subcommand> commands;
    return commands;
}

MngSubcommandRegistrar::MngSubcommandRegistrar(const Subcommand& command) { MngRegistry().push_back(command); }

// Only InputFileError becomes false with its reason in why; bytes then keeps its old value. Other
// exceptions pass through.
bool ReadFileBytes(const std::string& path, FileKind kind, std::string& bytes, std::string& why) {
    try {
        bytes = ReadInputFile(path, kind);
        return true;
    } catch (const InputFileError& error) {
        why = error.what();
        return false;
    }
}

int MngError(const std::string& text) {
    std::fprintf(stderr, "error: %s\n", text.c_str());
    return kReportedError;
}

static int RunMng(const std::vector<std::string>& args);
static const Subcommand kMng{
    "mng",
    "mng pack SCRIPT [WAV...] OUT | dump FILE | tokens FILE | eval [--seed N] FILE STEPS | render [--seed N] "
    "[--mood M] [--threat T] [--at TICK REQUEST]... FILE TRACK SECONDS OUT.wav",
    RunMng};
static SubcommandRegistrar mngCommand(kMng);

static int RunMng(const std::vector<std::string>& args) {
    if (!args.empty()) {
        // The first match wins, and its own word is dropped: "mng dump a.mng" hands the command
        // just "a.mng".
        for (const Subcommand& command : MngRegistry()) {
            if (args[0] == command.name)
                return command.run(std::vector<std::string>(args.begin() + 1, args.end()));
        }
    }
    return UsageError(kMng);
}

}  // namespace ombtool
