#include "tools/ombtool/DemoData.h"

#include <filesystem>

namespace ombtool {

std::string DemoCatalogueDirectory() {
    namespace fs = std::filesystem;
    const fs::path relative = fs::path("content") / "demo" / "Catalogue";
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path candidate = program.parent_path().parent_path().parent_path() / relative;
        if (fs::is_directory(candidate, error))
            return candidate.string();
    }
    return relative.string();
}

}  // namespace ombtool
