// Feeds arbitrary bytes to the request framing as a client would place them
// in the shared block, with a size word that lies: the engine must read and
// write only inside the data area it made. The block ends on a page boundary,
// so a stray access faults.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "app/SharedMemoryInterface.h"
#include "common/Catalogue.h"
#include "common/ErrorMessageHandler.h"
#include "platform/SharedMemory.h"
#include "skiv/RequestManager.h"

namespace {

constexpr int kDataSize = 4096 - 24;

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

SharedMemoryInterface& Interface() {
    static SharedMemoryInterface* interface = [] {
        std::istringstream texts("TAG \"script_error\" \"0\" \"1\" \"2\" \"3\" \"4\" \"five\" \"6\"\n");
        theCatalogue().ReadStream(texts, "fuzz.catalogue");
        theErrorMessageHandler().SetDialog([](const std::string&, const std::string&) { return 0; });
        static SharedMemoryInterface made;
        const std::string game = "ombfuzz_request_" + std::to_string(platform::CurrentProcessId());
        made.Create(game.c_str(), kDataSize);
        return &made;
    }();
    return *interface;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SharedMemoryInterface& interface = Interface();
    char* area = interface.GetData();
    if (!area)
        return 0;
    // Without a final zero when the input fills the area.
    const std::size_t n = size < static_cast<std::size_t>(kDataSize) ? size : kDataSize;
    std::memcpy(area, data, n);
    if (n < static_cast<std::size_t>(kDataSize))
        area[n] = '\0';
    interface.GetBlock()->dataSize = size > 0 ? 0x7fffffff - data[0] : -1;
    FloodRunner runner;
    RequestManager::HandleIncoming(interface, runner);
    const int length = interface.GetBlock()->replyLength;
    if (length < 0 || length > kDataSize || (length > 0 && area[length - 1] != '\0'))
        __builtin_trap();
    return 0;
}
