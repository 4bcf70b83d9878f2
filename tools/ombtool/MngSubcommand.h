#pragma once
// The words after "ombtool mng" (pack, dump, tokens, eval, ...) register
// themselves here as the subcommands of ombtool do, one source file each.
#include <string>
#include <vector>

#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

struct MngSubcommandRegistrar {
    // command.name is the word after "mng"; command.usage starts with "mng".
    explicit MngSubcommandRegistrar(const Subcommand& command);
};

// The whole file, bytes as they are; false with why set when the shared
// opening refuses it.
bool ReadFileBytes(const std::string& path, FileKind kind, std::string& bytes, std::string& why);

// Prints "error: " and the text to standard error and answers kReportedError.
int MngError(const std::string& text);

}  // namespace ombtool
