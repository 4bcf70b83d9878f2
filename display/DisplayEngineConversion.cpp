// The display engine's pixel format and the one-time conversion of sprite
// files to it.
#include "display/DisplayEngine.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/ProgressDialog.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/File.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "common/LittleEndian.h"
#include "common/Registry.h"
#include "display/SharedGallery.h"
#include "display/SpriteFileFormat.h"
#include "platform/DisplayFormat.h"
#include "platform/DurableFiles.h"

namespace {

constexpr const char* kDisplayTypeValue = "Display Type";
constexpr const char* kConversionDataValue = "Conversion Data";

// Whether a directory entry is converted: only the spellings .S16/.s16,
// .C16/.c16 and .BLK/.blk/.Blk are. The names "tmp.s16", "tmp.c16" and
// "tmp.blk" are never converted, as older versions left such files behind.
bool IsConvertedInDirectory(const std::string& name) {
    if (name == "tmp.blk" || name == "tmp.s16" || name == "tmp.c16")
        return false;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = name.substr(dot);
    return extension == ".S16" || extension == ".s16" || extension == ".C16" || extension == ".c16" ||
           extension == ".BLK" || extension == ".blk" || extension == ".Blk";
}

// The ending of the copy a file is converted through, which tells the
// gallery's reader the file's kind as the file's own name does.
std::string ConversionSuffix(SpriteFileKind kind) {
    switch (kind) {
    case SpriteFileKind::RunLength: return ".tmp.c16";
    case SpriteFileKind::Tiles: return ".tmp.blk";
    default: return ".tmp.s16";
    }
}

// The file's first limit bytes (all of a shorter file), or false when it
// cannot be opened or read. Opened for reading only: a file in the right
// format is left as it is, and one that is converted is replaced through a
// copy beside it.
bool ReadFileStart(const std::string& path, std::vector<std::uint8_t>& bytes, std::uint32_t limit) {
    try {
        File file(path, GENERIC_READ, FILE_SHARE_READ);
        const auto length = static_cast<std::int32_t>(std::min<std::int64_t>(file.GetSize(), limit));
        if (length < 0)
            return false;
        bytes.resize(static_cast<std::size_t>(length));
        return file.Read(bytes.data(), length) == length;
    } catch (const File::FileException&) {
        return false;
    }
}

constexpr std::uint32_t kWholeFile = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kFlagsBytes = 4;

}  // namespace

bool DisplayEngine::GetPixelFormat(int& format) {
    const int display = platform::GetDisplayPixelFormat();
    if (display != platform::kDisplayFormat555 && display != platform::kDisplayFormat565)
        return false;
    m_pixelFormat = display;
    format = display;
    return true;
}

bool DisplayEngine::CheckPixelFormat() {
    int format = 0;
    if (!GetPixelFormat(format))
        return false;
    Registry& registry = theRegistry();
    const std::string key = registry.GetGameKeyPath();
    std::uint32_t recorded = 0;
    registry.GetDword(key, kDisplayTypeValue, recorded, HKEY_LOCAL_MACHINE);
    if (recorded == 0)
        recorded = kPixelFormat565;
    if (recorded != static_cast<std::uint32_t>(format)) {
        for (int directory : {IMAGES_DIR, BACKGROUNDS_DIR, OVERLAY_DATA_DIR}) {
            const std::string& path = theDirectoryTable().GetDirectory(directory);
            if (!path.empty())
                ConvertDirectory(path);
        }
    }
    registry.SetDword(key, kDisplayTypeValue, static_cast<std::uint32_t>(format), HKEY_LOCAL_MACHINE);
    return true;
}

void DisplayEngine::ConvertDirectory(const std::string& directory) {
    const std::string text = theCatalogue().Get("display_engine", displayEngineConverting);
    ProgressDialog progress(m_window);
    progress.SetText(text + directory);
    std::vector<DirectoryEntry> entries;
    ListMatchingEntries(directory, "*", entries);
    progress.SetRange(static_cast<int>(entries.size()));
    int format = kPixelFormat565;
    GetPixelFormat(format);
    for (const DirectoryEntry& entry : entries) {
        progress.Step();
        if (entry.isDirectory)
            continue;
        if (IsConvertedInDirectory(entry.name))
            ConvertSpriteFile(directory + entry.name, format);
    }
}

bool DisplayEngine::ConvertSpriteFile(const std::string& file, int format) {
    // Only the flags are read of a file already in the format: every gallery
    // opened through the cache comes by here.
    std::vector<std::uint8_t> bytes;
    if (!ReadFileStart(file, bytes, kFlagsBytes) || bytes.size() < kFlagsBytes)
        return false;
    const std::uint32_t flags = GetU32(bytes.data());
    if (PixelFormatOfFlags(flags) == format || (format != kPixelFormat555 && format != kPixelFormat565))
        return true;
    // Nothing is written for a file the readers would refuse.
    const SpriteFileKind kind = SpriteFileKindOf(file);
    if (!ReadFileStart(file, bytes, kWholeFile) || !CheckSpriteFile(kind, bytes.data(), bytes.size()).IsUsable())
        return false;

    // The copy is converted in place under a name of its own and, once the
    // conversion has flushed what it wrote through its mapping, replaces the
    // file, so a gallery that still maps the old file keeps what it mapped
    // and a power cut never leaves half-converted pixels in its place; on
    // any failure the file stays and the copy goes.
    platform::ReplacementFile copy = platform::ReplacementFile::Beside(file, ConversionSuffix(kind));
    if (!copy.IsMade() || !copy.Write(bytes.data(), bytes.size()) || !copy.Close())
        return false;
    SetConversionData(file);
    bool converted = false;
    try {
        converted = theSharedGallery().ConvertGallery(FilePath(copy.GetPath(), -1), format);
    } catch (const BasicException&) {
        converted = false;
    }
    if (!converted || !copy.Replace())
        return false;
    SetConversionData("");
    return true;
}

bool DisplayEngine::SetConversionData(const std::string& value) {
    Registry& registry = theRegistry();
    return registry.SetString(registry.GetGameKeyPath(), kConversionDataValue, value, HKEY_LOCAL_MACHINE);
}
