#pragma once
// The engine started inside the caller's process, as the program starts it
// (registry, directories, catalogue, a window, App::Init and the Startup
// world) but with no shared-memory interface and no ticker: the caller
// serves requests and steps ticks itself. Tests of script rules use it in
// place of a separate engine process. One at a time per process.
#include <memory>
#include <string>

#include "skiv/RequestManager.h"

class InProcessEngine {
public:
    // Starts the game (its registry key must name its directories); throws
    // BasicException when the start-up fails.
    explicit InProcessEngine(const std::string& game);
    ~InProcessEngine();
    InProcessEngine(const InProcessEngine&) = delete;
    InProcessEngine& operator=(const InProcessEngine&) = delete;

    // Serves a request as the engine serves one from its block, between
    // ticks: writes the reply text and answers the result code, 0 or 1.
    int Serve(const std::string& request, std::string& reply);
    // One tick as the program's loop takes it from its ticker, with the
    // window's queued messages handled first.
    void Tick();

private:
    std::unique_ptr<RequestManager::ScriptRunner> m_runner;
};
