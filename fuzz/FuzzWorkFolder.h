#pragma once
// A folder of its own for a fuzz harness's input files, made once per
// process and removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_support {

struct TemporaryFolder {
    explicit TemporaryFolder(const std::string& prefix) {
        // In the system's temporary folder (TMPDIR first), as everything else
        // the harnesses and tests make.
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            base = "/tmp";
        std::string name = (base / (prefix + "_XXXXXX")).string();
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
