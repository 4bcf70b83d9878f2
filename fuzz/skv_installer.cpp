// Feeds arbitrary text to the script-file reader of the bootstrap
// installer: every input ends without a crash, a hang or unbounded growth,
// and every script it installs carries the classifier it was read under.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/SkvInstallerFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!skv_installer_fuzz::InstallInput(data, size).empty())
        std::abort();
    return 0;
}
