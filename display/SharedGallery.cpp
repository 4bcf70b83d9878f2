#include "display/SharedGallery.h"

#include <filesystem>
#include <string>

#include "common/DirectoryTable.h"

void SharedGallery::DeleteCreatureGalleryFiles() {
    const std::string& directory = theDirectoryTable().GetDirectory(CREATURE_DATABASE_DIR);
    if (directory.empty()) return;
    static const std::string suffix = ".creaturegallery";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

void SharedGallery::CleanUp() { DeleteCreatureGalleryFiles(); }
