#pragma once
// Runs the ombtool built beside the tests as a shell would, and gives back
// its exit status and what it wrote. The one way tests start the tool.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// The tool started directly, with no shell between, for what a shell
// hides: the signal that ended it, its peak memory, an output whose reader
// goes early. Standard input is /dev/null; standard error goes to a file.
struct Started {
    pid_t pid = -1;
    std::string errorFile;
};

struct Ended {
    int status = -1;         // the exit status; -1 when a signal ended it
    int signal = 0;          // the signal that ended it
    long peakKilobytes = 0;  // its largest resident set
    std::string err;         // standard error
};

// Starts the tool with args in folder, its environment this program's with
// the "NAME=value" words of environment added, and its standard output on
// descriptor output (/dev/null when -1). errorFile takes standard error.
inline Started Start(const std::vector<std::string>& args, const std::string& folder,
                     const std::vector<std::string>& environment, int output, const std::string& errorFile) {
    std::vector<std::string> words{ToolPath()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    for (char** entry = environ; *entry != nullptr; ++entry)
        settings.emplace_back(*entry);
    settings.insert(settings.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& setting : settings)
        envp.push_back(setting.data());
    envp.push_back(nullptr);

    Started started;
    started.errorFile = errorFile;
    const int err = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (err < 0 || null < 0)
        return started;
    started.pid = ::fork();
    if (started.pid == 0) {
        if (::chdir(folder.c_str()) != 0 || ::dup2(null, 0) < 0 || ::dup2(output >= 0 ? output : null, 1) < 0 ||
            ::dup2(err, 2) < 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(err);
    ::close(null);
    return started;
}

// Waits for a started tool to end.
inline Ended Wait(const Started& started) {
    Ended ended;
    if (started.pid <= 0)
        return ended;
    int raw = 0;
    struct rusage usage {};
    pid_t got;
    do
        got = ::wait4(started.pid, &raw, 0, &usage);
    while (got < 0 && errno == EINTR);
    if (got != started.pid)
        return ended;
    if (WIFEXITED(raw))
        ended.status = WEXITSTATUS(raw);
    else if (WIFSIGNALED(raw))
        ended.signal = WTERMSIG(raw);
    ended.peakKilobytes = usage.ru_maxrss;
    if (FILE* file = std::fopen(started.errorFile.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            ended.err.append(buffer, n);
        std::fclose(file);
    }
    return ended;
}

}  // namespace ombtool_run
