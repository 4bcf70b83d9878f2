#pragma once
// A list of file marks that answers "is this file marked?" without walking
// the list: it keeps a count of marks under a hash of each path's directory,
// in-world mark and name ignoring letter case, the equality FilePathsEqual
// uses. The world's attic marks grow all session and every file the world
// makes is looked up in them.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "common/FilePath.h"

class FileMarks {
public:
    const std::vector<FilePath>& Paths() const { return m_paths; }
    void Add(const FilePath& path);
    bool Contains(const FilePath& path) const;
    // Removes every mark equal to path; true when there was one.
    bool EraseAll(const FilePath& path);
    void Assign(std::vector<FilePath> paths);
    void Clear();

private:
    static std::size_t Hash(const FilePath& path);

    std::vector<FilePath> m_paths;
    std::unordered_map<std::size_t, int> m_counts;
};
