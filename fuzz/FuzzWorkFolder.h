#pragma once
// A folder of its own for a fuzz harness's input files, made once per
// process and removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

struct TemporaryFolder {
    explicit TemporaryFolder(const std::string& prefix) {
        std::string name = "/tmp/" + prefix + "_XXXXXX";
        const char* made = mkdtemp(name.data());
        path = made ? made : "";
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    std::string path;
};

}  // namespace fuzz_support
