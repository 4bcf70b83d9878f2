#pragma once
// The pinned saved world and exported creature: where they are kept, and the
// scripts that made them. Their tests read the files, never remake them.
#include <filesystem>
#include <string>

namespace pinned {

inline std::filesystem::path Folder() { return std::filesystem::path(OMB_FIXTURES_DIR) / "pinned"; }
inline std::filesystem::path World() { return Folder() / "TheWorldAndEverythingInIt"; }
inline std::filesystem::path Creature() { return Folder() / "pinned.creature"; }

// The saved world's name, as its folder is named when it is loaded.
constexpr const char* kWorldName = "pinned";

}  // namespace pinned
