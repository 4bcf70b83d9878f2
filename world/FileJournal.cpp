/*
 * Records file paths in order by appending each name to one shared buffer and keeping its offset
 * and size in a record. NameAt cuts a name back out of the buffer, and PathAt, Paths and Write
 * build on it. Records and buffer must change together, as Add and Clear do.
 */
#include "world/FileJournal.h"

#include "common/OmbrelianArchive.h"

void FileJournal::Add(const FilePath& path) {
    const std::string& name = path.GetFileName();
    // The offset is the buffer's length before the name goes in, so the record comes before the
    // append. Names of 5 and 7 bytes get offsets 0 and 5, and the buffer ends at 12.
    m_records.push_back({m_names.size(), name.size(), path.GetDirectory(), path.IsInWorld()});
    m_names.append(name);
}

// The view points into m_names, so it must not be used after an Add, Assign or Clear. The index
// must be below Size().
std::string_view FileJournal::NameAt(std::size_t index) const {
    const Record& record = m_records[index];
    return std::string_view(m_names).substr(record.offset, record.size);
}

// Copies the name, so the path outlives later changes to the journal.
FilePath FileJournal::PathAt(std::size_t index) const {
    const Record& record = m_records[index];
    return FilePath(std::string(NameAt(index)), record.directory, false, record.inWorld);
}

std::vector<FilePath> FileJournal::Paths() const {
    std::vector<FilePath> paths;
    paths.reserve(m_records.size());
    for (std::size_t i = 0; i < m_records.size(); ++i)
        paths.push_back(PathAt(i));
    return paths;
}

void FileJournal::Assign(const std::vector<FilePath>& paths) {
    Clear();
    for (const FilePath& path : paths)
        Add(path);
}

void FileJournal::Clear() {
    m_records.clear();
    m_names.clear();
}

void FileJournal::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<std::int32_t>(m_records.size()));
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const Record& record = m_records[i];
        const std::string_view name = NameAt(i);
        // As FilePath::Write and the archive's strings write them (a name
        // too long for the archive is refused as WriteString refuses it).
        archive.WriteInt32(record.directory);
        if (name.size() > 0x7FFFFFFF) {
            archive.WriteString(std::string(name));
        } else {
            archive.WriteInt32(static_cast<std::int32_t>(name.size()));
            archive.WriteBytes(name.data(), name.size());
        }
        archive.WriteInt32(static_cast<std::int32_t>(record.inWorld ? 1 : 0));
    }
}
