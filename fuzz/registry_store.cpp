// The registry stores are text files that people edit by hand: reading any
// content, and rewriting it with one value changed, must neither crash nor
// lose the value written.
#include "platform/RegistryStore.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = StorePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::RegistryStore store(path);
    const std::string key = "Software\\Quenlore Technology\\Fuzz";
    std::string text;
    std::uint32_t number = 0;
    for (const char* name : {"A", "Name", "x"}) {
        store.ReadString(key, name, text);
        store.ReadDword(key, name, number);
    }
    // A value taken from the input itself, escapes and all.
    const std::string value(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    if (!store.WriteString(key, "Name", value))
        std::abort();
    std::string back;
    if (!store.ReadString(key, "Name", back) || back != value)
        std::abort();
    if (!store.WriteDword(key, "A", 7) || !store.ReadDword(key, "A", number) || number != 7)
        std::abort();
    return 0;
}
