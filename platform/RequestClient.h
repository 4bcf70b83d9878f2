#pragma once
// The outside tool's side of the request interface: sends one request text
// to the running engine of a game and waits for its reply.
#include <string>

namespace platform {

struct RequestOutcome {
    enum class Status {
        Answered,  // resultCode and reply are the engine's
        NoAnswer,  // no engine, not an engine's block, engine ended, or timed out
        BadName,   // the game name cannot form the object names
        TooLarge,  // the request does not fit the engine's data area
        Failed,    // a system call failed
    };
    Status status = Status::Failed;
    // The request was written to the engine (answered or not): when it was
    // not, its script never runs.
    bool sent = false;
    int resultCode = 0;
    std::string reply;  // without its final zero byte
    std::string error;  // what went wrong, when not answered
};

// Holds "GAME_mutex" for the whole request, so clients take turns. Waits at
// most timeoutMs in all, and stops early when the engine process has ended.
// A request the engine is still answering for a client that gave up is
// finished before this one is written; when that takes longer than the time
// left, this one is not sent at all (NoAnswer). Out of time after it was
// sent, a request the engine has not taken yet is withdrawn and never runs;
// one it is answering may still run (NoAnswer, sent; the error says which).
RequestOutcome SendRequest(const std::string& gameName, const std::string& request, int timeoutMs);

}  // namespace platform
