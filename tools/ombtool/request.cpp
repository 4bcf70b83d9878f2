// ombtool request: sends a request text to the running engine of a game and
// prints its reply; the exit status is the reply's result code. A request
// the engine would ignore is refused before it is sent.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "platform/RequestClient.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/ServedRequest.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

namespace {

int Request(const std::vector<std::string>& args);

const Subcommand kRequest{"request", "request [--timeout SECONDS] GAME [FILE]", Request};

// Whole seconds or a decimal fraction, above 0 and at most a day.
bool ParseSeconds(const std::string& text, int& milliseconds) {
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > 86400)
        return false;
    milliseconds = static_cast<int>(seconds * 1000 + 0.5);
    return milliseconds > 0;
}

int Request(const std::vector<std::string>& args) {
    int timeoutMs = 30000;
    std::size_t i = 0;
    if (i < args.size() && args[i] == "--timeout") {
        if (i + 1 >= args.size() || !ParseSeconds(args[i + 1], timeoutMs))
            return UsageError(kRequest);
        i += 2;
    }
    if (args.size() - i < 1 || args.size() - i > 2)
        return UsageError(kRequest);
    const std::string& game = args[i];

    const std::string file = args.size() - i == 2 ? args[i + 1] : std::string();
    std::string request;
    if (!file.empty()) {
        try {
            request = ReadInputFile(file, FileKind::Request);
        } catch (const InputFileError& error) {
            std::fprintf(stderr, "ombtool request: %s\n", error.what());
            return kReportedError;
        }
    } else {
        std::ostringstream text;
        text << std::cin.rdbuf();
        request = text.str();
    }
    // The engine would do nothing with it: refused like any other input
    // that is not what the subcommand reads, before the engine is asked.
    if (!IsServedRequest(request)) {
        std::fprintf(stderr, "ombtool request: %s\n", NotServedReason(file).c_str());
        return kReportedError;
    }

    using Status = platform::RequestOutcome::Status;
    platform::RequestOutcome outcome = platform::SendRequest(game, request, timeoutMs);
    switch (outcome.status) {
    case Status::Answered:
        std::fwrite(outcome.reply.data(), 1, outcome.reply.size(), stdout);
        std::fflush(stdout);
        return outcome.resultCode == 0 ? kOk : kReportedError;
    case Status::TooLarge:
    case Status::Failed: std::fprintf(stderr, "ombtool request: %s\n", outcome.error.c_str()); return kReportedError;
    case Status::BadName:
    case Status::NoAnswer: break;
    }
    std::fprintf(stderr, "ombtool request: %s\n", outcome.error.c_str());
    return kUsage;
}

SubcommandRegistrar requestRegistrar(kRequest);

}  // namespace

}  // namespace ombtool
