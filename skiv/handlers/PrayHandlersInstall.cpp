// Installing agents from resource chunks: the files an agent depends on are
// written into the game's directories, its scripts injected into the world.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/AppHost.h"
#include "common/AsciiCase.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "display/DisplayEngine.h"
#include "pray/ChunkStream.h"
#include "pray/PrayLimits.h"
#include "platform/UnlinkedFiles.h"
#include "skiv/SKIVMachine.h"
#include "skiv/ScriptHost.h"
#include "skiv/SkvInstaller.h"
#include "skiv/handlers/PrayCatalogueFile.h"
#include "skiv/handlers/PrayHandlers.h"
#include "skiv/handlers/PrayHandlersSupport.h"

using pray_handlers::Guarded;
using pray_handlers::Manager;

namespace {

constexpr int kNoDirectory = -1;

// INJT's answers.
constexpr int kInjected = 0;
constexpr int kMissingTagOrScript = -1;
constexpr int kMissingScriptCountOrFailedScript = -2;
constexpr int kFailedDependencyScan = -3;

// A name given to install is a plain file name of its directory: not empty,
// ".", or "..", no "/" or "\" (so no folder and no absolute path), and no
// zero byte (which would cut the path short).
bool IsInstallableName(const std::string& name) {
    return IsPlainFileName(name) && name.find('\0') == std::string::npos;
}

// Whether the file's name ends like a sprite file's, which is brought to
// the display's format once written.
bool IsSpriteFileName(const std::string& path) {
    if (path.size() < 3)
        return false;
    const std::string_view ending = std::string_view(path).substr(path.size() - 3);
    for (const char* kind : {"s16", "c16", "blk"}) {
        if (EqualNoCaseAscii(ending, kind))
            return true;
    }
    return false;
}

bool IsSpriteDirectory(int directory) {
    return directory == IMAGES_DIR || directory == OVERLAY_DATA_DIR || directory == BACKGROUNDS_DIR;
}

// Writes the chunk's bytes as a new file, never through a link that another
// program left at the name; a file cut short is removed. The chunk leaves
// the cache once written: an install reads each file's bytes once, and a
// large one would otherwise stay in memory until a script collects it.
bool WriteChunkFile(const std::string& path, const PrayChunkPtr& chunk) {
    return platform::WriteNewFile(path, chunk->GetData(), static_cast<std::size_t>(chunk->GetSize()));
}

void BringSpriteToDisplayFormat(const std::string& path) {
    if (!IsSpriteFileName(path))
        return;
    DisplayEngine& display = theDisplayEngine();
    int format = 0;
    display.GetPixelFormat(format);
    display.ConvertSpriteFile(path, format);
}

// Where a file of that name goes in the directory, or "" when it may not.
std::string InstallPath(const std::string& name, int directory) {
    const std::string folder = theScriptHost().GetDirectory(directory);
    if (folder.empty() || !IsInstallableName(name))
        return std::string();
    return ResolveFileNameCase(folder + name);
}

struct Dependency {
    std::string name;
    int directory;
};

// Refuses, before anything is written or inflated, an install whose new
// files would come to more than PrayLimits::kMostInstalledBytes together,
// naming the first file past the limit. The sizes come from the chunks'
// headers, which loading holds the data to.
void CheckInstalledBytes(const std::vector<Dependency>& dependencies) {
    std::int64_t total = 0;
    for (const Dependency& dependency : dependencies) {
        const std::string path = InstallPath(dependency.name, dependency.directory);
        if (path.empty() || FileExists(path) || Manager().GetChunkStatus(dependency.name) == PrayManager::kAbsent)
            continue;
        total += std::max(Manager().GetChunkSize(dependency.name), std::int32_t{0});
        if (total > PrayLimits::kMostInstalledBytes)
            throw PrayErrors::LoadFailed(PrayErrors::kSizeMismatch, dependency.name,
                                         Manager().GetChunkParentFile(dependency.name));
    }
}

std::string Numbered(const char* prefix, std::int64_t number) { return prefix + std::to_string(number); }

// Result codes are 32-bit; an absurd count wraps rather than overflowing.
int Code(std::int64_t value) { return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value))); }

}  // namespace

int PrayHandlers::CategoryToDirectory(int category) {
    switch (category) {
    case 0: return MAIN_DIR;
    case 1: return SOUNDS_DIR;
    case 2: return IMAGES_DIR;
    case 3: return GENETICS_DIR;
    case 4: return BODY_DATA_DIR;
    case 5: return OVERLAY_DATA_DIR;
    case 6: return BACKGROUNDS_DIR;
    case 7: return CATALOGUE_DIR;
    case 10: return EXPORTED_RUDEDEVAV_DIR;
    default: return kNoDirectory;
    }
}

bool PrayHandlers::InstallFile(const std::string& name, int directory, bool install) {
    const std::string path = InstallPath(name, directory);
    if (path.empty())
        return false;
    const bool available = Manager().GetChunkStatus(name) != PrayManager::kAbsent;
    const bool present = FileExists(path);
    if (!install)
        return available || present;
    if (present)
        return true;
    if (!available)
        return false;

    // Held here while it is checked and written: the cache need not keep it.
    const PrayChunkPtr chunk = Manager().GetChunk(name);
    Manager().DropFromCache(name);
    const bool catalogue = directory == CATALOGUE_DIR && pray_handlers::IsCatalogueFileName(name);
    if (catalogue &&
        !pray_handlers::ParsesAsCatalogue(path, chunk->GetData(), static_cast<std::size_t>(chunk->GetSize())))
        return false;
    if (!WriteChunkFile(path, chunk))
        return false;
    if (catalogue)
        return pray_handlers::ReloadCatalogueWith(path);
    if (directory == CATALOGUE_DIR)
        theAppHost().InitLocalisation();
    else if (IsSpriteDirectory(directory))
        BringSpriteToDisplayFormat(path);
    return true;
}

int PrayHandlers::ScanDependencies(SKIVMachine&, const std::string& name, int install) {
    return Guarded([&] {
        const StringIntGroup block = pray_handlers::ReadTagBlock(name);
        std::int32_t value = 0;
        if (!block.GetInt("Agent Type", value))
            return -1;
        std::int32_t count = 0;
        if (!block.GetInt("Dependency Count", count))
            return -2;
        const std::int64_t n = count;
        std::vector<Dependency> dependencies;
        for (std::int64_t number = 1; number <= n; ++number) {
            Dependency dependency;
            if (!block.GetString(Numbered("Dependency ", number), dependency.name))
                return Code(-(2 + number));
            std::int32_t category = 0;
            if (!block.GetInt(Numbered("Dependency Category ", number), category))
                return Code(-(2 + 2 * n + number));
            dependency.directory = CategoryToDirectory(category);
            if (dependency.directory == kNoDirectory)
                return Code(2 * n + number);
            dependencies.push_back(std::move(dependency));
        }
        if (install != 0)
            CheckInstalledBytes(dependencies);
        for (std::size_t i = 0; i < dependencies.size(); ++i) {
            if (!InstallFile(dependencies[i].name, dependencies[i].directory, install != 0))
                return Code(static_cast<std::int64_t>(i) + 1);
        }
        return 0;
    });
}

int PrayHandlers::IntegerRV_FILE(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    const int category = vm.FetchIntegerRV();
    const int install = vm.FetchIntegerRV();
    const int directory = CategoryToDirectory(category);
    if (directory == kNoDirectory)
        return 1;
    return Guarded([&] { return InstallFile(name, directory, install != 0) ? 0 : 1; });
}

int PrayHandlers::IntegerRV_DEPS(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    const int install = vm.FetchIntegerRV();
    return ScanDependencies(vm, name, install);
}

int PrayHandlers::IntegerRV_INJT(SKIVMachine& vm) {
    std::string name;
    vm.FetchStringRV(name);
    const int install = vm.FetchIntegerRV();
    SKIVVar* report = vm.FetchVariable();

    if (ScanDependencies(vm, name, install) != 0) {
        report->SetString("Failed Dependency Scan");
        return kFailedDependencyScan;
    }
    return Guarded([&] {
        const StringIntGroup block = pray_handlers::ReadTagBlock(name);
        std::int32_t value = 0;
        if (!block.GetInt("Agent Type", value))
            return kMissingTagOrScript;
        std::int32_t count = 0;
        if (!block.GetInt("Script Count", count))
            return kMissingScriptCountOrFailedScript;
        std::vector<std::string> scripts;
        for (std::int64_t number = 1; number <= count; ++number) {
            std::string text;
            if (!block.GetString(Numbered("Script ", number), text)) {
                report->SetString(Numbered("Script ", number));
                return kMissingTagOrScript;
            }
            scripts.push_back(std::move(text));
        }
        if (install == 0)
            return kInjected;
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            bool installed = false;
            try {
                SkvInstaller installer{std::string()};
                ByteViewStream text(scripts[i].data(), scripts[i].size());
                installed = installer.InstallFromStream(text, false);
            } catch (...) {
                installed = false;
            }
            if (!installed) {
                report->SetString(Numbered("Script ", static_cast<std::int64_t>(i) + 1));
                return kMissingScriptCountOrFailedScript;
            }
        }
        return kInjected;
    });
}
