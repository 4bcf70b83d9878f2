#pragma once
// Reads untrusted resource files and PRAY source. Shared by the fuzz targets
// and the test that reads every kept input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pray/Chunksmith.h"
#include "pray/PrayFileScanner.h"
#include "pray/PrayManager.h"
#include "pray/StringIntGroup.h"

namespace pray_fuzz {

// A folder of this process for the inputs and what the builder writes, with
// a few data files for sources to name; removed when the process ends.
class WorkFolderHolder {
public:
    WorkFolderHolder() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("omb_pray_fuzz_" + std::to_string(random()) + "_" + std::to_string(random()));
        std::filesystem::create_directories(path / "folder");
        std::ofstream(path / "a", std::ios::binary) << "data a";
        std::ofstream(path / "t.skv", std::ios::binary) << "inst\n";
        std::ofstream(path / "empty", std::ios::binary);
    }
    ~WorkFolderHolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

inline const std::filesystem::path& WorkFolder() {
    static const WorkFolderHolder holder;
    return holder.path;
}

inline void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

// Scans the file, loads every chunk walked and reads each as a tag block.
// Answers the first refusal met ("" when everything was read).
inline std::string ReadPrayFile(const std::string& path) {
    std::vector<std::string> names;
    WalkPrayFile(path,
                 [&names](std::int32_t, const PrayFormat::ChunkHeader& header) { names.emplace_back(header.Name()); });
    PrayManager manager("en");
    manager.ScanFile(path);
    std::string refusal;
    for (const std::string& name : names) {
        try {
            manager.GetChunkSize(name);
            PrayChunkPtr chunk = manager.GetChunk(name);
            std::istringstream in(std::string(reinterpret_cast<const char*>(chunk->GetData()), chunk->GetSize()),
                                  std::ios::binary);
            StringIntGroup group(in);
        } catch (const PrayException& e) {
            if (refusal.empty())
                refusal = e.message;
        } catch (const StringIntGroup::TagBlockException& e) {
            if (refusal.empty())
                refusal = e.message();
        }
    }
    manager.GarbageCollect(false);
    return refusal;
}

inline std::string ReadPrayInput(const std::uint8_t* data, std::size_t size) {
    const auto path = WorkFolder() / "input.pray";
    WriteFile(path, data, size);
    return ReadPrayFile(path.string());
}

// Builds the input as PRAY source into a fresh output file, then reads what
// was built. Answers the log's last line when the build failed.
inline std::string BuildPraySource(const std::uint8_t* data, std::size_t size) {
    const auto source = WorkFolder() / "source.txt";
    const auto output = WorkFolder() / "output.pray";
    WriteFile(source, data, size);
    std::filesystem::remove(output);
    const Chunksmith smith(source.string(), output.string(), WorkFolder().string());
    if (std::filesystem::exists(output)) {
        const std::string refusal = ReadPrayFile(output.string());
        (void)refusal;  // tag blocks of inline chunks need not read
    }
    if (smith.success)
        return "";
    const std::string& log = smith.logText;
    const std::size_t start = log.rfind('\n', log.size() - 2);
    return log.substr(start + 1);
}

}  // namespace pray_fuzz
