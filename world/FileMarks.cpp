#include "world/FileMarks.h"

#include <cstdint>
#include <utility>

#include "common/AsciiCase.h"
#include "common/Fnv1a.h"

std::size_t FileMarks::Hash(const FilePath& path) {
    // Names compare equal up to a NUL when their sizes match, so the hash
    // stops there too and takes the size instead.
    Fnv1a hash;
    const std::string& name = path.GetFileName();
    for (char c : name) {
        if (c == '\0')
            break;
        hash.Mix(static_cast<unsigned char>(LowerAscii(c)));
    }
    hash.Mix(name.size());
    hash.Mix(static_cast<std::uint32_t>(path.GetDirectory()));
    hash.Mix(path.IsInWorld() ? 1 : 0);
    return static_cast<std::size_t>(hash.Value());
}

void FileMarks::Add(const FilePath& path) {
    m_paths.push_back(path);
    ++m_counts[Hash(path)];
}

bool FileMarks::Contains(const FilePath& path) const {
    if (!m_counts.contains(Hash(path)))
        return false;
    for (const FilePath& entry : m_paths)
        if (FilePathsEqual(entry, path))
            return true;
    return false;
}

bool FileMarks::EraseAll(const FilePath& path) {
    const auto found = m_counts.find(Hash(path));
    if (found == m_counts.end())
        return false;
    const std::size_t erased =
        std::erase_if(m_paths, [&](const FilePath& entry) { return FilePathsEqual(entry, path); });
    // Equal paths hash alike: what went counted under this hash.
    found->second -= static_cast<int>(erased);
    if (found->second <= 0)
        m_counts.erase(found);
    return erased > 0;
}

void FileMarks::Assign(std::vector<FilePath> paths) {
    m_paths = std::move(paths);
    m_counts.clear();
    for (const FilePath& path : m_paths)
        ++m_counts[Hash(path)];
}

void FileMarks::Clear() {
    m_paths.clear();
    m_counts.clear();
}
