// Feeds arbitrary bytes to the request framing as a client would place them
// in the shared block, with a size word that lies: the engine must read and
// write only inside the data area it made.
#include <cstddef>
#include <cstdint>

#include "fuzz/RequestFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = request_fuzz::ServeInput(data, size);
    // A block that could not be made is the machine's, not a finding.
    if (!fault.empty() && fault != "no shared block")
        __builtin_trap();
    return 0;
}
