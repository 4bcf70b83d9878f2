// The world's Basement, Attic and Porch: files made since the last save go
// to the Basement at the next load, files the world stopped needing go to
// the Attic at the second load after the save that recorded them, and
// imported creature files wait in the Porch until the next load.
#include <filesystem>
#include <sstream>

#include "common/AppHost.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/OmbrelianArchive.h"
#include "platform/DurableFiles.h"
#include "skiv/ScriptHost.h"
#include "world/World.h"

#include <fstream>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kCreatureFiles = "*.creature";
constexpr int kHighestFolderDirectory = CREATURE_DATABASE_DIR;

// The part of a path after its last "/", ":" or "\".
std::string LastComponent(const std::string& path) {
    const std::size_t cut = path.find_last_of("/:\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Moves a file into a folder under its own name, replacing a file there.
// The rename alone replaces the target, so nothing is deleted unless the
// file itself takes its place: a file already moved, or missing, leaves the
// target alone. Failures leave the file where it was. True when moved.
bool MoveInto(const std::string& from, const std::string& folder, const std::string& name) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(from, error);
    if (error || !(fs::is_regular_file(status) || fs::is_symlink(status)))
        return false;
    fs::rename(from, folder + name, error);
    return !error;
}

// Names of the Porch beyond a file's own: the name with "~" and a number
// before its extension. An exported file's name ends in its moniker, which
// holds no "~".
constexpr int kMostPorchNames = 1000;
constexpr char kPorchMark = '~';

// Where a name's extension starts (its end when it has none).
std::size_t ExtensionAt(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

std::string PorchName(const std::string& name, int n) {
    const std::size_t at = ExtensionAt(name);
    return name.substr(0, at) + kPorchMark + std::to_string(n) + name.substr(at);
}

// The name a file of the Porch came with: PorchName undone.
std::string OriginalName(const std::string& name) {
    const std::size_t end = ExtensionAt(name);
    std::size_t digits = end;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    if (digits == end || digits < 2 || name[digits - 1] != kPorchMark)
        return name;
    return name.substr(0, digits - 1) + name.substr(end);
}

// Anything at all stands at path, a link included.
bool FolderEntryExists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Only paths that name a file of the world's own copy of a game directory
// are moved: the game's own files belong to every world, and the lists come
// from archives and journals, which come from outside.
bool IsMovable(const FilePath& path) {
    return path.IsInWorld() && path.GetDirectory() >= 0 && path.GetDirectory() <= kHighestFolderDirectory &&
           IsPlainFileName(path.GetFileName());
}

// Moves the files of a list into one folder. A list may name one file more
// than once (a photograph taken twice under one name, a file marked twice):
// each file is moved once, and a name this pass has filled in the folder is
// not filled again, so one file never takes the place of another just moved
// there; such a file stays where it was.
void MoveAllInto(const std::vector<FilePath>& paths, const std::string& folder) {
    std::unordered_set<std::string> moved;
    std::unordered_set<std::string> filled;
    for (const FilePath& path : paths) {
        if (!IsMovable(path))
            continue;
        const std::string from = path.GetFullPath();
        if (from.empty() || moved.contains(from) || filled.contains(path.GetFileName()))
            continue;
        if (MoveInto(from, folder, path.GetFileName())) {
            moved.insert(from);
            filled.insert(path.GetFileName());
        }
    }
}

}  // namespace

void World::MarkFileForAttic(const FilePath& file) { m_filesForAttic.Add(file); }

bool World::MarkFileForBasement(const FilePath& file) {
    if (!MayJournalFile(file))
        return false;
    m_filesForBasement.Add(file);
    m_basementJournalBehind = true;
    return true;
}

void World::MarkFileRewritten(const FilePath& file, const std::string* earlier) {
    m_filesForAttic.EraseAll(file);
    m_carriedAtticMarks.EraseAll(file);
    std::string basement;
    if (earlier && GetBasementDirectory(basement))
        m_earlierBytes.Keep(basement, file, *earlier, m_savedStateTime);
}

bool World::MayJournalFile(const FilePath& file) {
    const bool marked = m_filesForAttic.EraseAll(file);
    const bool carried = m_carriedAtticMarks.EraseAll(file);
    if (marked || carried)
        return false;
    // The journal is rewritten whole: once per tick, not once per file, so
    // that a litter or a busy tick pays for it once.
    if (!m_basementJournalBehind && !GetBasementDirectory(m_basementJournalFolder))
        m_basementJournalFolder.clear();
    return true;
}

void World::WriteBasementJournal() {
    if (!m_basementJournalBehind)
        return;
    if (m_basementJournalFolder.empty() && !GetBasementDirectory(m_basementJournalFolder)) {
        m_basementJournalFolder.clear();
        return;
    }
    const std::string& basement = m_basementJournalFolder;
    std::ostringstream bytes(std::ios::binary);
    try {
        OmbrelianArchive archive(bytes, OmbrelianArchive::Save);
        m_filesForBasement.Write(archive);
        archive.Finish();
    } catch (const BasicException&) {
        return;
    }
    const std::string journal = basement + kBasementJournal;
    const std::string temporary = journal + kTemporarySuffix;
    if (platform::WriteFileReplacing(journal, bytes.str(), temporary))
        m_basementJournalBehind = false;
}

void World::ClimbOutOfBasement() {
    std::string basement;
    if (!GetBasementDirectory(basement))
        return;
    const std::string journal = basement + kBasementJournal;
    std::vector<FilePath> made;
    {
        std::ifstream in(journal, std::ios::binary);
        if (in) {
            // A damaged journal gives what could be read of it.
            try {
                OmbrelianArchive archive(in, OmbrelianArchive::Load);
                int32_t count = 0;
                archive.ReadInt32(count);
                for (int32_t i = 0; i < count; ++i)
                    made.emplace_back().Read(archive);
            } catch (const BasicException&) {
                if (!made.empty())
                    made.pop_back();
            }
        }
    }
    FileMarks known;
    known.Assign(m_filesForBasement.Paths());
    std::erase_if(made, [&known](const FilePath& path) { return known.Contains(path); });
    MoveAllInto(made, basement);
    // Files written over since the state now loaded was saved: what they
    // held then comes back.
    m_earlierBytes.PutBack(basement, m_saveTime);
    std::error_code error;
    fs::remove(journal, error);
    m_filesForBasement.Clear();
    m_basementJournalBehind = false;
    m_basementJournalFolder.clear();
}

void World::MoveFilesToAttic() {
    std::string attic;
    if (theAppHost().GetWorldSubdirectory(kAttic, attic, true))
        MoveAllInto(m_carriedAtticMarks.Paths(), attic);
    m_carriedAtticMarks = std::move(m_filesForAttic);
    m_filesForAttic.Clear();
}

void World::MoveExportedCreatureToPorch(const std::string& path) {
    const std::string name = LastComponent(path);
    std::string porch;
    if (!IsPlainFileName(name) || !GetPorchDirectory(porch))
        return;
    // Each import's file keeps a name of its own in the Porch: one taken in
    // earlier under the same name may be what the saved world recorded,
    // and this one must not pass for it.
    std::string kept = name;
    for (int n = 1; FolderEntryExists(porch + kept); ++n) {
        if (n > kMostPorchNames)
            return;
        kept = PorchName(name, n);
    }
    if (MoveInto(path, porch, kept))
        m_porchNames.push_back(kept);
}

void World::CleanPorch() {
    std::string porch;
    if (!GetPorchDirectory(porch))
        return;
    std::vector<std::string> files;
    GetFilesInDirectory(porch, files, kCreatureFiles);
    const std::string exported = theScriptHost().GetDirectory(EXPORTED_RUDEDEVAV_DIR);
    for (const std::string& name : files) {
        bool keptHere = false;
        for (const std::string& kept : m_porchNames)
            keptHere = keptHere || kept == name;
        std::error_code error;
        if (!keptHere) {
            // Handed back under the name it came with: deleted only once the
            // copy exists, so a name already taken there leaves it for the
            // next load.
            const std::string original = OriginalName(name);
            if (exported.empty() || !fs::copy_file(porch + name, exported + original, fs::copy_options::none, error) ||
                error)
                continue;
        }
        fs::remove(porch + name, error);
    }
    m_porchNames.clear();
}

bool World::GetBasementDirectory(std::string& out) { return theAppHost().GetWorldSubdirectory(kBasement, out, true); }

bool World::GetPorchDirectory(std::string& out) { return theAppHost().GetWorldSubdirectory(kPorch, out, true); }
