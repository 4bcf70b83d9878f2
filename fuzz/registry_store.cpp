// The registry stores are text files that people edit by hand: reading any
// content, and rewriting it with one value changed, must neither crash nor
// lose the value written.
#include "fuzz/RegistryStoreFuzzHarness.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {
std::filesystem::path& StoreDir() {
    static std::filesystem::path dir;
    return dir;
}

void RemoveStoreDir() {
    std::error_code ec;
    std::filesystem::remove_all(StoreDir(), ec);
}

const std::string& StorePath() {
    static const std::string path = [] {
        std::random_device rd;
        StoreDir() = std::filesystem::temp_directory_path() / ("omb_fuzz_registry_" + std::to_string(rd()));
        std::filesystem::create_directories(StoreDir());
        std::atexit(RemoveStoreDir);
        return (StoreDir() / "user.reg").string();
    }();
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!registry_store_fuzz::ReadInput(StorePath(), data, size).empty())
        std::abort();
    return 0;
}
