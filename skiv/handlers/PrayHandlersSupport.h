#pragma once
// What the resource-file script handlers share: the application's manager,
// the two catches around their work, and tag blocks read from chunks.
#include <string>

#include "pray/PrayManager.h"
#include "pray/StringIntGroup.h"

namespace pray_handlers {

// The application's resource manager; a run error when the program made
// none (the in-process tools).
PrayManager& Manager();

// Reads the whole data of the named chunk as one tag block; the chunk stays
// in the manager's cache.
StringIntGroup ReadTagBlock(const std::string& chunkName);

// Runs work and gives back its result; a PrayException raised inside ends the
// script with its report, any other failure with "skiv" message 0. Run errors
// pass as they are.
[[noreturn]] void ReportFailure();

template <typename Work>
auto Guarded(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (...) {
        ReportFailure();
    }
}

}  // namespace pray_handlers
