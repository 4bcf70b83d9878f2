#pragma once
// Places one untrusted input in the shared block as a client would, with a
// size word that lies, and serves it: the engine must read and write only
// inside the data area it made, and its reply must fit there and end in a
// zero. The block ends on a page boundary, so a stray access faults. Shared
// by the fuzz target and the test that reads every kept input.
#include <cstddef>
#include <cstring>
#include <string>

#include "app/SharedMemoryInterface.h"
#include "common/ErrorMessageHandler.h"
#include "fuzz/CatalogueTexts.h"
#include "platform/SharedMemory.h"
#include "skiv/RequestManager.h"

namespace request_fuzz {

// With the block's header, the block fills one page.
constexpr int kDataSize = 4096 - 24;
// The size word claims nearly all of memory, less the input's first byte.
constexpr int kLyingSize = 0x7fffffff;

// Writes more than fits, rewinding once, so that cut replies are exercised.
class FloodRunner : public RequestManager::ScriptRunner {
public:
    bool Execute(const std::string& source, RequestManager::ReplyStream& reply) override {
        reply << source;
        reply.Rewind();
        reply << source << source;
        return source.size() % 2 == 0;
    }
    bool Install(int family, int genus, int species, int event, const std::string& source,
                 RequestManager::ReplyStream& reply) override {
        reply << family << ' ' << genus << ' ' << species << ' ' << event << source << source;
        return event % 2 == 0;
    }
};

inline SharedMemoryInterface& Interface() {
    static SharedMemoryInterface* interface = [] {
        fuzz_texts::ReadTagIfAbsent("script_error", "\"0\" \"1\" \"2\" \"3\" \"4\" \"five\" \"6\"\n");
        theErrorMessageHandler().SetDialog([](const std::string&, const std::string&) { return 0; });
        static SharedMemoryInterface made;
        const std::string game = "ombfuzz_request_" + std::to_string(platform::CurrentProcessId());
        made.Create(game.c_str(), kDataSize);
        return &made;
    }();
    return *interface;
}

// Answers "" when the reply fits the data area and ends in a zero, else the
// fault (or that the block could not be made).
inline std::string ServeInput(const unsigned char* data, std::size_t size) {
    SharedMemoryInterface& interface = Interface();
    char* area = interface.GetData();
    if (!area)
        return "no shared block";
    // Without a final zero when the input fills the area.
    const std::size_t n = size < static_cast<std::size_t>(kDataSize) ? size : kDataSize;
    std::memcpy(area, data, n);
    if (n < static_cast<std::size_t>(kDataSize))
        area[n] = '\0';
    interface.GetBlock()->dataSize = size > 0 ? kLyingSize - data[0] : -1;
    FloodRunner runner;
    RequestManager::HandleIncoming(interface, runner);
    const int length = interface.GetBlock()->replyLength;
    if (length < 0 || length > kDataSize)
        return "reply length " + std::to_string(length);
    if (length > 0 && area[length - 1] != '\0')
        return "the reply does not end in a zero";
    return std::string();
}

}  // namespace request_fuzz
