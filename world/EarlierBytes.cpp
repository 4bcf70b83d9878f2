/*
 * Keeps the former bytes of overwritten files as numbered copies with a journal that lists them,
 * and restores them when the matching saved state is loaded. Keep writes a copy, adds its entry to
 * the list in memory and rewrites the whole journal. PutBack works from the journal on disk rather
 * than from that list, so it also serves a process that did not make the copies. It checks each
 * entry before using it, and afterwards removes the copies and the journal.
 */
#include "world/EarlierBytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/OmbrelianArchive.h"
#include "platform/DurableFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTemporarySuffix[] = ".tmp";
// The upper end of the directory numbers a journal entry may name; IsGameFile refuses those
// outside 0 to this one.
constexpr int kHighestDirectory = CREATURE_DATABASE_DIR;

// The save time identifies a saved state, so every field must match, down to the milliseconds.
bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
           a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

std::string CopyName(std::size_t index) { return std::string(EarlierBytes::kJournal) + "." + std::to_string(index); }

// The journal and the copies come back from disk: only a plain name in the
// Basement is read, and only a file of a game directory is written.
bool IsCopyName(const std::string& name) { return IsPlainFileName(name) && name.rfind(EarlierBytes::kJournal, 0) == 0; }
bool IsGameFile(const FilePath& file) {
    return file.GetDirectory() >= 0 && file.GetDirectory() <= kHighestDirectory && IsPlainFileName(file.GetFileName());
}

}  // namespace

// Without a Basement there is nowhere to keep the bytes, and the answer is false.
bool EarlierBytes::Keep(const std::string& basement, const FilePath& file, const std::string& bytes,
                        const SYSTEMTIME& savedAt) {
    if (basement.empty())
        return false;
    // Entries are only appended until PutBack clears them, so the list's size is a number no
    // current entry uses: the first copy ends in .0, the next in .1.
    const std::string copy = CopyName(m_entries.size());
    if (!platform::WriteFileReplacing(basement + copy, bytes, basement + copy + kTemporarySuffix))
        return false;
    // The copy is on disk before the journal names it, so a failed copy is never listed.
    m_entries.push_back({savedAt, file, copy});
    return WriteJournal(basement);
}

// The archive is built in memory first, so an archive error returns false before the journal on
// disk is touched.
bool EarlierBytes::WriteJournal(const std::string& basement) const {
    std::ostringstream bytes(std::ios::binary);
    try {
        OmbrelianArchive archive(bytes, OmbrelianArchive::Save);
        archive.WriteInt32(static_cast<std::int32_t>(m_entries.size()));
        for (const Entry& entry : m_entries) {
            archive.WriteSystemTime(entry.savedAt);
            entry.file.Write(archive);
            archive.WriteString(entry.copy);
        }
        archive.Finish();
    } catch (const BasicException&) {
        return false;
    }
    const std::string journal = basement + kJournal;
    return platform::WriteFileReplacing(journal, bytes.str(), journal + kTemporarySuffix);
}

// The entries in memory are dropped even when there is no Basement; the files on disk are then
// left alone.
void EarlierBytes::PutBack(const std::string& basement, const SYSTEMTIME& loadedAt) {
    m_entries.clear();
    if (basement.empty())
        return;
    const std::string journal = basement + kJournal;
    // Filled in the block below, whose end closes the journal before it is removed.
    std::vector<Entry> kept;
    {
        std::ifstream in(journal, std::ios::binary);
        if (in) {
            // A damaged journal gives the entries read whole.
            try {
                OmbrelianArchive archive(in, OmbrelianArchive::Load);
                std::int32_t count = 0;
                archive.ReadInt32(count);
                for (std::int32_t i = 0; i < count; ++i) {
                    Entry entry{};
                    archive.ReadSystemTime(entry.savedAt);
                    entry.file.Read(archive);
                    archive.ReadString(entry.copy);
                    // Reached only when all three fields were read, so an entry cut short by an
                    // exception is left out.
                    kept.push_back(std::move(entry));
                }
            } catch (const BasicException&) {
            }
        }
    }
    // The newest first, so that a file written over twice ends with what
    // it held before the first write.
    for (auto at = kept.rbegin(); at != kept.rend(); ++at) {
        // An entry of another saved state is skipped here, yet its copy is still removed below.
        if (!SameTime(at->savedAt, loadedAt) || !IsCopyName(at->copy) || !IsGameFile(at->file))
            continue;
        std::ifstream in(basement + at->copy, std::ios::binary);
        if (!in)
            continue;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string path = at->file.GetFullPath();
        if (!path.empty())
            platform::WriteFileReplacing(path, bytes, path + kTemporarySuffix);
    }
    // Taking an error code keeps remove from throwing: a copy that is already gone or cannot be
    // removed does not stop the rest.
    std::error_code error;
    for (const Entry& entry : kept)
        if (IsCopyName(entry.copy))
            fs::remove(basement + entry.copy, error);
    fs::remove(journal, error);
}
