// PRAY IMPO: a creature comes in from an exported creature file, or a script
// only asks whether it could. Its histories come in with it when this world
// never knew its monikers or last saw them leave; otherwise it comes in as a
// clone under new monikers. Every name taken from the file that will name a
// file here is checked, and every chunk the import will need is looked for,
// before anything is written. The chunks and the creature are read before
// anything changes too, and an import that fails before the creature enters
// the world takes back the genome files and histories it wrote.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agents/AgentManager.h"
#include "common/AppHost.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "creature/Creature.h"
#include "creature/ExportedCreatureFile.h"
#include "creature/GenomeStore.h"
#include "display/DisplayEngine.h"
#include "platform/UnlinkedFiles.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CurrentWorld.h"
#include "skiv/handlers/ImportedPhotographs.h"
#include "skiv/handlers/PrayHandlers.h"
#include "skiv/handlers/PrayHandlersSupport.h"

namespace ec = exported_creature;

namespace {

// IMPO's answers.
constexpr int kReconciled = 0;
constexpr int kCloned = 1;
constexpr int kNoCreature = 2;
constexpr int kNoGenome = 3;
// Only exactly 1 imports, and only exactly 1 keeps the file in place.
constexpr int kYes = 1;

// Writes a chunk's bytes as the whole file, never through a link at the
// name (the world's folders may be shared with other programs).
void WriteWholeFile(const std::string& path, const void* data, std::int32_t size) {
    std::unique_ptr<std::ostream> file = platform::OpenOutputFile(path, false);
    if (!file || !file->write(static_cast<const char*>(data), size) || !file->flush())
        throw ec::Exception("Could not write all of \"" + path + "\"");
}

// A name the import will write must hold a regular file or nothing: a link
// there would lead the bytes anywhere, and is refused before anything is
// written.
void RefuseAllButRegularFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw ec::Exception("PRAY IMPO: \"" + path + "\" is no regular file");
}

// Refuses a chunk larger than what a file of its kind may be.
void CheckSize(const PrayChunkPtr& chunk, std::size_t largest, const std::string& name) {
    if (static_cast<std::size_t>(chunk->GetSize()) > largest)
        throw ec::Exception("PRAY IMPO: the chunk \"" + name + "\" is larger than " + std::to_string(largest) +
                            " bytes");
}

void WriteWholeFile(const std::string& path, const PrayChunkPtr& chunk) {
    WriteWholeFile(path, chunk->GetData(), chunk->GetSize());
}

// What an import changed before it could fail, put back as it was when it
// fails: the genome files it wrote (one that was there before gets its
// bytes back, a new one goes) and the histories it brought in or made.
class ImportUndo {
public:
    explicit ImportUndo(HistoryStore& histories) : m_histories(histories) {}
    ImportUndo(const ImportUndo&) = delete;
    ImportUndo& operator=(const ImportUndo&) = delete;

    // Before path is written: what it holds now (none when it is not there).
    const std::optional<std::string>& KeepFile(const std::string& path) {
        Kept kept{path, std::nullopt};
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            std::ifstream in(path, std::ios::binary);
            kept.bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof())
                throw ec::Exception("Could not read \"" + path + "\" before writing it");
        }
        m_files.push_back(std::move(kept));
        return m_files.back().bytes;
    }
    // Before the moniker's history changes.
    void KeepHistory(const std::string& moniker) {
        for (const auto& [kept, history] : m_stories)
            if (kept == moniker)
                return;
        std::optional<CreatureHistory> history;
        if (m_histories.HasCreatureHistory(moniker))
            history = m_histories.GetCreatureHistory(moniker);
        m_stories.emplace_back(moniker, std::move(history));
    }
    // A genome file and history the import made under a new moniker.
    void Made(const std::string& moniker) { m_made.push_back(moniker); }

    // Puts everything back; nothing here throws.
    void Undo() noexcept {
        std::error_code error;
        for (const std::string& moniker : m_made) {
            const std::string path = GetGenomeFilePath(moniker);
            if (!path.empty())
                std::filesystem::remove(path, error);
            m_histories.WipeCreatureHistory(moniker);
        }
        for (auto at = m_files.rbegin(); at != m_files.rend(); ++at) {
            try {
                if (at->bytes)
                    WriteWholeFile(at->path, at->bytes->data(), static_cast<std::int32_t>(at->bytes->size()));
                else
                    std::filesystem::remove(at->path, error);
            } catch (const BasicException&) {
                // Left as the failed write left it.
            }
        }
        for (auto& [moniker, history] : m_stories) {
            if (history)
                m_histories.GetCreatureHistory(moniker) = std::move(*history);
            else
                m_histories.WipeCreatureHistory(moniker);
        }
    }

private:
    struct Kept {
        std::string path;
        std::optional<std::string> bytes;  // none: the file was not there
    };
    HistoryStore& m_histories;
    std::vector<Kept> m_files;
    std::vector<std::pair<std::string, std::optional<CreatureHistory>>> m_stories;
    std::vector<std::string> m_made;
};

// A file the import writes, as it was before.
struct FileBefore {
    bool existed = false;
    std::optional<std::string> earlier;  // its bytes when they differ from the new ones
};

// Writes the chunk as the whole file at path, keeping what was there for the
// undo; bytes already there are not written again.
FileBefore WriteKeeping(ImportUndo& undo, const std::string& path, const PrayChunkPtr& chunk) {
    const std::optional<std::string>& kept = undo.KeepFile(path);
    FileBefore before;
    before.existed = kept.has_value();
    const std::string_view bytes(reinterpret_cast<const char*>(chunk->GetData()),
                                 static_cast<std::size_t>(chunk->GetSize()));
    if (kept && *kept == bytes)
        return before;
    if (kept)
        before.earlier = *kept;
    WriteWholeFile(path, chunk);
    return before;
}

// Tells the world of a file the import wrote: one it made goes to the
// Basement at a load of a state saved before; one that was there stays, and
// gets back the bytes it had.
void Record(World& world, const FilePath& file, const FileBefore& before) {
    if (!before.existed)
        world.MarkFileForBasement(file);
    else
        world.MarkFileRewritten(file, before.earlier ? &*before.earlier : nullptr);
}

// The photographs the import will read: those that the requested moniker's
// history names once the imported histories have been brought in. The
// bringing in is rehearsed on copies, so nothing here changes.
std::vector<std::string> PhotographsAfterImport(HistoryStore& histories, const std::string& moniker,
                                                const ec::HistoryListReader& list, bool reconciled) {
    HistoryStore rehearsal;
    if (histories.HasCreatureHistory(moniker))
        rehearsal.GetCreatureHistory(moniker) = histories.GetCreatureHistory(moniker);
    if (reconciled) {
        const std::vector<std::string>& monikers = list.GetMonikers();
        for (std::size_t i = 0; i < monikers.size(); ++i)
            if (monikers[i] == moniker)
                rehearsal.ReconcileImportedHistory(moniker, list.GetHistories()[i], true);
    }
    return rehearsal.HasCreatureHistory(moniker) ? ec::PhotographsOf(rehearsal.GetCreatureHistory(moniker))
                                                 : std::vector<std::string>();
}

// Writes a planned photograph: a new file, or the world's own one written
// over (writeOver), whose earlier bytes a load of the state saved before
// puts back.
void WritePhotograph(const PrayChunkPtr& chunk, World& world, const std::string& photo, bool writeOver) {
    const std::string name = photo + ec::kPhotoFileExtension;
    const std::string path = imported_photographs::PathOf(photo);
    if (path.empty())
        throw ec::Exception("PRAY IMPO: the world has no copy of the Images directory");
    FileBefore before;
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) {
        if (!writeOver)
            return;
        std::ifstream in(path, std::ios::binary);
        before.existed = true;
        before.earlier = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    WriteWholeFile(path, chunk);
    DisplayEngine& display = theDisplayEngine();
    int format = 0;
    display.GetPixelFormat(format);
    display.ConvertSpriteFile(path, format);
    if (before.earlier) {
        // The same picture again (a creature back in its own world) has
        // nothing to give back.
        std::ifstream in(path, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == *before.earlier)
            before.earlier.reset();
    }
    Record(world, FilePath(name, IMAGES_DIR, false, true), before);
}

int Import(SKIVMachine& vm, const std::string& moniker, bool doIt, bool moveToPorch) {
    // The world's folders are looked for once: every genome file read or
    // written here asks for the genetics folder again.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    PrayManager& manager = pray_handlers::Manager();
    if (manager.GetChunkStatus(ec::CreatureChunkName(moniker)) == PrayManager::kAbsent)
        return kNoCreature;
    if (!ec::IsImportableMoniker(moniker))
        throw ec::Exception("PRAY IMPO: \"" + moniker + "\" is no moniker");
    World& world = handler_world::CurrentWorld();
    HistoryStore& histories = world.GetHistoryStore();

    // Reading and asking only.
    const PrayChunkPtr listChunk = manager.GetChunk(ec::HistoryListChunkName(moniker));
    ec::HistoryListReader list(listChunk->GetData(), static_cast<std::size_t>(listChunk->GetSize()));
    const std::vector<std::string>& monikers = list.GetMonikers();
    bool reconciled = true;
    for (const std::string& m : monikers) {
        const CreatureHistory& imported = list.ReadNext();
        reconciled = reconciled && histories.ReconcileImportedHistory(m, imported, false);
        if (manager.GetChunkStatus(ec::GenomeChunkName(m)) == PrayManager::kAbsent)
            return kNoGenome;
    }
    // The photographs this world's history of the creature names already
    // are its own; any other the file brings is new here.
    const std::vector<std::string> own = histories.HasCreatureHistory(moniker)
                                             ? ec::PhotographsOf(histories.GetCreatureHistory(moniker))
                                             : std::vector<std::string>();
    const std::vector<imported_photographs::Photograph> photos = imported_photographs::Plan(
        PhotographsAfterImport(histories, moniker, list, reconciled), own, reconciled, manager);
    if (!doIt)
        return reconciled ? kReconciled : kCloned;

    // Every chunk the import reads, and the creature, are taken before
    // anything changes: a file whose chunks or creature do not read changes
    // nothing here.
    const std::vector<CreatureHistory>& imported = list.GetHistories();
    std::vector<PrayChunkPtr> genomeChunks;
    for (const std::string& m : monikers) {
        genomeChunks.push_back(manager.GetChunk(ec::GenomeChunkName(m)));
        CheckSize(genomeChunks.back(), ec::kLargestGenome, ec::GenomeChunkName(m));
        if (reconciled)
            RefuseAllButRegularFile(GetGenomeFilePath(m));
    }
    std::vector<PrayChunkPtr> photoChunks;
    for (const imported_photographs::Photograph& photo : photos) {
        photoChunks.push_back(manager.GetChunk(ec::PhotoChunkName(photo.given)));
        CheckSize(photoChunks.back(), ec::kLargestPhotograph, ec::PhotoChunkName(photo.given));
        RefuseAllButRegularFile(imported_photographs::PathOf(photo.written));
    }
    // Reading the creature and building its body look up the same few
    // folders again and again; none of them changes meanwhile.
    struct Lookups {
        DirectoryTable::FolderMemo folders{theDirectoryTable()};
        FolderListingScope listings;
    };
    std::optional<Lookups> lookups(std::in_place);
    const PrayChunkPtr creatureChunk = manager.GetChunk(ec::CreatureChunkName(moniker));
    AgentHandle made =
        ec::ReadCreatureChunk(creatureChunk->GetData(), static_cast<std::size_t>(creatureChunk->GetSize()));
    ec::CheckCarriedGenomes(made, monikers, reconciled);
    GenomeStore& genomes = made.GetAgent().GetGenomeStore();

    // Genome files and histories, and the clone's own: a failure on the way
    // takes them all back with the creature, which never enters the world.
    // Only monikers this import brings in get their files written: a clone
    // is made from the file's genomes, under new monikers, and the old ones
    // may be this world's own (a creature, a slot, a history here).
    ImportUndo undo(histories);
    std::vector<FileBefore> before(monikers.size());
    // The monikers the creature came with are the file's word, and may be
    // this world's own (a creature here, a history): a failed clone leaves
    // them alone.
    std::vector<std::string> carried;
    for (int slot = 0; slot < genomes.GetSlotCount(); ++slot)
        if (genomes.HasMoniker(slot))
            carried.push_back(genomes.MonikerAt(slot));
    try {
        if (reconciled) {
            for (std::size_t i = 0; i < monikers.size(); ++i) {
                const std::string& m = monikers[i];
                const std::string path = GetGenomeFilePath(m);
                undo.KeepHistory(m);
                before[i] = WriteKeeping(undo, path, genomeChunks[i]);
                histories.ReconcileImportedHistory(m, imported[i], true);
            }
        } else {
            std::vector<std::string_view> files;
            for (const PrayChunkPtr& chunk : genomeChunks)
                files.emplace_back(reinterpret_cast<const char*>(chunk->GetData()),
                                   static_cast<std::size_t>(chunk->GetSize()));
            genomes.CloneAllFromFiles(files);
        }
    } catch (...) {
        // Monikers the clone took before it failed are new ones: their
        // files and histories go too.
        const auto cameWithTheFile = [&](const std::string& moniker) {
            return std::find(monikers.begin(), monikers.end(), moniker) != monikers.end() ||
                   std::find(carried.begin(), carried.end(), moniker) != carried.end();
        };
        for (int slot = 0; slot < genomes.GetSlotCount(); ++slot)
            if (genomes.HasMoniker(slot) && !cameWithTheFile(genomes.MonikerAt(slot)))
                undo.Made(genomes.MonikerAt(slot));
        genomes = GenomeStore();
        made.GetAgent().DiscardUnread();
        undo.Undo();
        throw;
    }

    // From here on each change stays, whatever fails later. A file the
    // import made is new in the world; one it wrote over stays where it is.
    if (reconciled) {
        for (std::size_t i = 0; i < before.size(); ++i)
            Record(world, MakeWrittenGenomeFilePath(monikers[i]), before[i]);
    } else {
        std::size_t position = 0;
        for (int slot = 0; slot < genomes.GetSlotCount(); ++slot) {
            const std::string now = genomes.GetMoniker(slot);
            if (now.empty())
                continue;
            CreatureHistory& history = histories.GetCreatureHistory(now);
            history.gender = imported[position].gender;
            history.variant = imported[position].variant;
            ++position;
        }
    }
    theAgentManager().RegisterAgent(made);
    vm.SetTarg(made);
    made.GetCreature().RegenerateBody();
    lookups.reset();
    if (reconciled) {
        // Photographs written under fresh names are named so by the events
        // that came with the file (none of this world's names them).
        for (LifeEvent& event : histories.GetCreatureHistory(moniker).events)
            for (const imported_photographs::Photograph& photo : photos)
                if (photo.given != photo.written && event.photo == photo.given)
                    event.photo = photo.written;
        for (const std::string& m : monikers)
            histories.GetCreatureHistory(m).AddEvent(kLifeEventImported, std::string(), std::string(), true);
    }

    for (std::size_t i = 0; i < photos.size(); ++i)
        WritePhotograph(photoChunks[i], world, photos[i].written, photos[i].writeOver);
    if (moveToPorch)
        world.MoveExportedCreatureToPorch(manager.GetChunkParentFile(ec::CreatureChunkName(moniker)));
    manager.RescanFolders();
    return reconciled ? kReconciled : kCloned;
}

}  // namespace

int PrayHandlers::IntegerRV_IMPO(SKIVMachine& vm) {
    std::string moniker;
    vm.FetchStringRV(moniker);
    const bool doIt = vm.FetchIntegerRV() == kYes;
    const bool moveToPorch = vm.FetchIntegerRV() != kYes;
    try {
        return Import(vm, moniker, doIt, moveToPorch);
    } catch (const PrayException& error) {
        RethrowAsRunError(ConvertPrayException(error));
    }
}
