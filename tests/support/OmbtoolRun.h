#pragma once
// Runs the ombtool built beside the tests as a shell would, and gives back
// its exit status and what it wrote. The one way tests start the tool.
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace ombtool_run {

// The tool built with the tests.
inline std::string ToolPath() { return std::string(OMB_BIN_DIR) + "/ombtool"; }

struct Result {
    int status = -1;  // the exit status; -1 when the tool did not exit (a signal ended it)
    std::string out;  // standard output (with standard error too when merged)
    std::string err;  // standard error
};

// How the tool is run: Options().In(folder).With("NAME=value") ...
struct Options {
    std::string folder;        // the working folder; the test's own when empty
    std::string environment;   // words before the tool, as "NAME=value" or "env -u NAME"
    std::string program;       // another copy of the tool (an installed one); the built one when empty
    bool mergeErrors = false;  // standard error into standard output, in the order written
    std::string output;        // a file standard output goes to in place of the capture (/dev/full)

    Options& In(const std::string& where) {
        folder = where;
        return *this;
    }
    Options& With(const std::string& settings) {
        environment = settings;
        return *this;
    }
    Options& Program(const std::string& path) {
        program = path;
        return *this;
    }
    Options& MergingErrors() {
        mergeErrors = true;
        return *this;
    }
    Options& WritingTo(const std::string& path) {
        output = path;
        return *this;
    }
};

// Runs the tool with the arguments, which are shell words: a word holding a
// blank or a quote must come quoted.
inline Result Run(const std::string& arguments, const Options& options = {}) {
    const TempDir capture;
    const std::string out = capture / "out", err = capture / "err";
    std::string command;
    if (!options.folder.empty())
        command += "cd '" + options.folder + "' && ";
    if (!options.environment.empty())
        command += options.environment + " ";
    command += "'" + (options.program.empty() ? ToolPath() : options.program) + "' " + arguments + " >'" +
               (options.output.empty() ? out : options.output) + "' " +
               (options.mergeErrors ? std::string("2>&1") : "2>'" + err + "'");
    const int raw = std::system(command.c_str());
    Result result;
    result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = capture.Read("out");
    result.err = capture.Read("err");
    return result;
}

}  // namespace ombtool_run
