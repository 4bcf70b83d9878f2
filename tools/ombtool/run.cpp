// ombtool run: serves request texts in-process, as the running engine serves
// them from its shared block, over a headless world with no window and no
// ticks. Each FILE (or standard input) is one request; the replies are
// written one after another and the exit status is the last result code.
// The world is the headless one, over the demo game found as DataDirectory
// says. A request whose first word the engine does not serve (it ignores
// it) is reported as not done, with exit status 1.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/HeadlessWorld.h"
#include "common/BasicException.h"
#include "common/DataDirectory.h"
#include "skiv/RequestManager.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/ServedRequest.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

namespace {

int Run(const std::vector<std::string>& args);

const Subcommand kRun{"run", "run [--catalogue DIR] [--bootstrap DIR] [FILE...]", Run};
const SubcommandRegistrar runRegistrar(kRun);

// The request text of FILE, or of standard input when file is empty; throws
// InputFileError when the file is refused.
std::string ReadRequest(const std::string& file) {
    if (!file.empty())
        return ReadInputFile(file, FileKind::Request);
    std::ostringstream text;
    text << std::cin.rdbuf();
    return text.str();
}

// One request as the engine serves it from its block; writes the reply
// (without its final zero) and answers the result code.
int Serve(const std::string& request, RequestManager::ScriptRunner& runner) {
    std::string reply;
    int code = 0;
    try {
        code = RequestManager::Serve(request, reply, runner);
    } catch (const BasicException& error) {
        std::fprintf(stderr, "ombtool run: %s\n", error.what());
        return 1;
    }
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fflush(stdout);
    return code;
}

int Run(const std::vector<std::string>& args) {
    std::string catalogueDirectory;
    std::string bootstrapDirectory;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--catalogue") {
            if (i + 1 >= args.size() || !catalogueDirectory.empty())
                return UsageError(kRun);
            catalogueDirectory = args[++i];
        } else if (args[i] == "--bootstrap") {
            if (i + 1 >= args.size() || !bootstrapDirectory.empty())
                return UsageError(kRun);
            bootstrapDirectory = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") {
            return UsageError(kRun);
        } else {
            files.push_back(args[i] == "-" ? std::string() : args[i]);
        }
    }
    if (files.empty())
        files.push_back(std::string());

    std::unique_ptr<HeadlessWorld> world;
    try {
        world = std::make_unique<HeadlessWorld>(
            HeadlessWorld::Settings{DataDirectory().DemoGame(), catalogueDirectory, bootstrapDirectory});
    } catch (const BasicException& error) {
        std::fprintf(stderr, "ombtool run: %s\n", error.what());
        return kReportedError;
    }

    int code = 0;
    std::unique_ptr<RequestManager::ScriptRunner> runner = MakeRequestScriptRunner();
    for (const std::string& file : files) {
        std::string request;
        try {
            request = ReadRequest(file);
        } catch (const InputFileError& error) {
            std::fprintf(stderr, "ombtool run: %s\n", error.what());
            code = kReportedError;
            continue;
        }
        code = Serve(request, *runner);
        if (!IsServedRequest(request)) {
            std::fprintf(stderr, "ombtool run: %s\n", NotServedReason(file).c_str());
            code = kReportedError;
        }
    }
    return code;
}

}  // namespace

}  // namespace ombtool
