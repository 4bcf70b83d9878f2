#pragma once
// The files a world made since its last save, in the order made: what the
// Basement journal and the world's archive list. The names lie end to end
// in one character buffer with a small record of each, so that once the
// buffer has grown a new file is recorded without an allocation (a world
// records one at every conception).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/FilePath.h"

class OmbrelianArchive;

class FileJournal {
public:
    void Add(const FilePath& path);
    std::size_t Size() const { return m_records.size(); }
    bool Empty() const { return m_records.empty(); }
    std::string_view NameAt(std::size_t index) const;
    // The path recorded at index, its in-world mark as it was recorded.
    FilePath PathAt(std::size_t index) const;
    std::vector<FilePath> Paths() const;
    void Assign(const std::vector<FilePath>& paths);
    void Clear();

    // The archive form of a list of paths: the count (int32), then each
    // path as FilePath::Write gives it.
    void Write(OmbrelianArchive& archive) const;

private:
    struct Record {
        std::size_t offset;
        std::size_t size;
        std::int32_t directory;
        bool inWorld;
    };

    std::vector<Record> m_records;
    std::string m_names;
};
