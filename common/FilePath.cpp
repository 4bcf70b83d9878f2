/*
 * Joins content file names to game directories or to the current world's copies of them, and looks
 * the result up ignoring letter case. Except under directory -1, where the name is already a
 * complete path, a name must pass StaysInFolder before it is joined. Construction and Read settle
 * the in-world mark through FindInWorldDirectory, and GetFullPath then follows that mark,
 * repeating the world lookup on each call.
 */
#include "common/FilePath.h"

#include "common/AsciiCase.h"

#include "common/CatalogueMessageNumbers.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/File.h"
#include "common/FileFunctions.h"
#include "common/OmbrelianArchive.h"

namespace {

// The lowest byte comes first: token 0x31303062 holds the bytes 62, 30, 30, 31 in hex and gives
// "b001". A zero byte ends the name early, so shorter names fit too.
std::string TokenName(std::uint32_t token, const std::string& extension) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((token >> (8 * i)) & 0xFF);
        if (c == '\0')
            break;
        name += c;
    }
    return name + "." + extension.substr(0, 3);
}

// The number CheckContentName's exception carries.
constexpr std::uint16_t kOutsideFolderNumber = 150;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Components are compared whole, so "a..b" passes, while "a/../b" is refused at its second
// component. Both separators count on every platform.
bool StaysInFolder(const std::string& name) {
    if (name.find('\0') != std::string::npos)
        return false;
    if (!name.empty() && IsSeparator(name.front()))
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0)
            return false;
        // Steps over the separator. After the last component end equals the size, so start passes
        // it and the loop ends.
        start = end + 1;
    }
    return true;
}

void CheckContentName(const std::string& name) {
    if (StaysInFolder(name))
        return;
    static const char* const source = "CheckContentName";
    std::string message;
    try {
        message = ErrorMessageHandler::Format("file_error", fileErrorNotOpened, source, name);
    } catch (const BasicException& e) {
        // Refused all the same when the catalogue lacks the text.
        message = std::string(source) + "\n\n" + e.what();
    }
    throw File::FileException(message, kOutsideFolderNumber);
}

FilePath::FilePath(const std::string& name, int directory, bool checkWorld, bool forceWorld)
    : m_directory(directory), m_name(name) {
    // A forced mark is taken without looking for the file, so the path may name a world file that
    // does not exist yet.
    if (forceWorld) {
        m_inWorld = true;
    } else if (checkWorld) {
        std::string path;
        // Only the answer is kept; the path found is dropped, because GetFullPath looks it up
        // afresh.
        m_inWorld = FindInWorldDirectory(path, false);
    }
}

FilePath::FilePath(std::uint32_t token, const std::string& extension, int directory)
    : m_directory(directory), m_name(TokenName(token, extension)) {}

std::string FilePath::GetFullPath() const {
    if (m_directory == -1)
        return ResolveFileNameCase(m_name);
    if (!StaysInFolder(m_name))
        return std::string();
    if (m_inWorld) {
        std::string path;
        FindInWorldDirectory(path, false);
        return path;
    }
    return ResolveFileNameCase(theDirectoryTable().GetDirectory(m_directory) + m_name);
}

std::string FilePath::GetFullPath(platform::FileStamp& stamp, bool& stamped) const {
    // Cleared first because the world and refused-name branches never fill the stamp; a caller
    // must test stamped before using it.
    stamped = false;
    if (m_directory == -1)
        return ResolveFileNameCase(m_name, stamp, stamped);
    if (m_inWorld || !StaysInFolder(m_name))
        return GetFullPath();
    return ResolveFileNameCase(theDirectoryTable().GetDirectory(m_directory) + m_name, stamp, stamped);
}

void FilePath::Set(const std::string& name, int directory) {
    m_name = name;
    m_directory = directory;
}

// Takes the extension without its dot: "wav" turns "a.b.c16" into "a.b.wav", and "a" into "a.wav".
void FilePath::SetExtension(const std::string& extension) {
    std::size_t dot = m_name.find_last_of('.');
    if (dot == std::string::npos)
        m_name += "." + extension;
    else
        m_name = m_name.substr(0, dot + 1) + extension;
}

bool FilePath::FindInWorldDirectory(std::string& path, bool create) const {
    if (m_directory != -1 && !StaysInFolder(m_name)) {
        path.clear();
        return false;
    }
    std::string folder;
    if (!theDirectoryTable().GetWorldCopyOfDirectory(m_directory, folder, create))
        return false;
    if (ResolveExistingFileNameCase(folder + m_name, path))
        return true;
    if (m_directory == IMAGES_DIR) {
        std::size_t dot = m_name.find_last_of('.');
        std::string compressed = dot == std::string::npos ? "C16" : m_name.substr(0, dot + 1) + "C16";
        // A separate string, so that path still holds the lookup of the requested name when the
        // C16 file is missing as well.
        std::string other;
        if (ResolveExistingFileNameCase(folder + compressed, other)) {
            path = other;
            return true;
        }
    }
    return false;
}

FilePath FilePath::AppendToName(const FilePath& path, const std::string& text) {
    // The mark is worked out anew, not inherited: the longer name may be in the world's copy when
    // the original is not, or the reverse.
    return FilePath(path.m_name + text, path.m_directory, true);
}

void FilePath::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(m_directory);
    archive.WriteString(m_name);
    archive.WriteInt32(static_cast<std::int32_t>(m_inWorld ? 1 : 0));
}

// Reads in the order Write uses. The stored mark is read only to move past it, and the members
// change after all three reads, so a read that throws leaves the path as it was.
void FilePath::Read(OmbrelianArchive& archive) {
    std::int32_t directory = -1;
    std::int32_t inWorld = 0;
    std::string name;
    archive.ReadInt32(directory);
    archive.ReadString(name);
    archive.ReadInt32(inWorld);
    m_directory = directory;
    m_name = std::move(name);
    std::string path;
    // Must follow the assignments above, since the lookup uses the new directory and name.
    m_inWorld = FindInWorldDirectory(path, false);
}

OmbrelianArchive& operator<<(OmbrelianArchive& archive, const FilePath& path) {
    path.Write(archive);
    return archive;
}

OmbrelianArchive& operator>>(OmbrelianArchive& archive, FilePath& path) {
    path.Read(archive);
    return archive;
}

bool FilePathsEqual(const FilePath& a, const FilePath& b) {
    if (a.GetDirectory() != b.GetDirectory() || a.IsInWorld() != b.IsInWorld())
        return false;
    // CompareNoCase stops at the first zero byte, so the sizes are compared too: otherwise "a"
    // would equal a name holding "a", a zero byte and more.
    return CompareNoCase(a.GetFileName().c_str(), b.GetFileName().c_str()) == 0 &&
           a.GetFileName().size() == b.GetFileName().size();
}

bool FilePathsDiffer(const FilePath& a, const FilePath& b) { return !FilePathsEqual(a, b); }

int CompareNoCase(const char* a, const char* b) {
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
        unsigned char x = static_cast<unsigned char>(LowerAscii(*a));
        unsigned char y = static_cast<unsigned char>(LowerAscii(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == '\0')
            return 0;
    }
}
