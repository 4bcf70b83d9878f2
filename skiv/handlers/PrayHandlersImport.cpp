// PRAY IMPO: a creature comes in from an exported creature file, or a script
// only asks whether it could. Its histories come in with it when this world
// never knew its monikers or last saw them leave; otherwise it comes in as a
// clone under new monikers. Every name taken from the file that will name a
// file here is checked, and every chunk the import will need is looked for,
// before anything is written.
#include <optional>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "common/AppHost.h"
#include "common/DirectoryTable.h"
#include "common/File.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "creature/Creature.h"
#include "creature/ExportedCreatureFile.h"
#include "creature/GenomeStore.h"
#include "display/DisplayEngine.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CurrentWorld.h"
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

// Writes a chunk's bytes as the whole file: one that was longer keeps no
// tail of its old content. The bytes go over an existing file's in place and
// only a longer file is cut: emptying it first would hand its blocks back to
// the disk (which may wait on the device) only to take them again.
void WriteWholeFile(const std::string& path, const PrayChunkPtr& chunk) {
    File file;
    file.Create(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    const std::int32_t size = chunk->GetSize();
    if (file.Write(chunk->GetData(), size) != size || (file.GetSize() > size && !file.SetLength(size)))
        throw ec::Exception("Could not write all of \"" + path + "\"");
    file.Close();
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

void WritePhotograph(PrayManager& manager, World& world, const std::string& photo) {
    const PrayChunkPtr chunk = manager.GetChunk(ec::PhotoChunkName(photo));
    const std::string name = photo + ec::kPhotoFileExtension;
    std::string folder;
    if (!theAppHost().GetWorldCopyOfDirectory(IMAGES_DIR, folder, true))
        throw ec::Exception("PRAY IMPO: the world has no copy of the Images directory");
    const std::string path = folder + name;
    WriteWholeFile(path, chunk);
    DisplayEngine& display = theDisplayEngine();
    int format = 0;
    display.GetPixelFormat(format);
    display.ConvertSpriteFile(path, format);
    world.MarkFileForBasement(FilePath(name, IMAGES_DIR, false, true));
}

int Import(SKIVMachine& vm, const std::string& moniker, bool doIt, bool moveToPorch) {
    // The world's folders are looked for once: every genome file read or
    // written here asks for the genetics folder again.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    PrayManager& manager = pray_handlers::Manager();
    if (manager.GetChunkStatus(ec::CreatureChunkName(moniker)) == PrayManager::kAbsent)
        return kNoCreature;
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
    const std::vector<std::string> photos = PhotographsAfterImport(histories, moniker, list, reconciled);
    for (const std::string& photo : photos) {
        if (!ec::NamesPlainFile(photo))
            throw ec::Exception("PRAY IMPO: the history names a photograph that is no plain file name: \"" + photo +
                                "\"");
        if (manager.GetChunkStatus(ec::PhotoChunkName(photo)) == PrayManager::kAbsent)
            throw PrayErrors::ChunkNotFound(ec::PhotoChunkName(photo));
    }
    if (!doIt)
        return reconciled ? kReconciled : kCloned;

    // From here on each change stays, whatever fails later.
    const std::vector<CreatureHistory>& imported = list.GetHistories();
    for (std::size_t i = 0; i < monikers.size(); ++i) {
        const std::string& m = monikers[i];
        WriteWholeFile(GetGenomeFilePath(m), manager.GetChunk(ec::GenomeChunkName(m)));
        world.MarkFileForBasement(MakeWrittenGenomeFilePath(m));
        if (reconciled)
            histories.ReconcileImportedHistory(m, imported[i], true);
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
    if (!reconciled) {
        genomes.CloneAll();
        std::size_t position = 0;
        for (int slot = 0; slot < genomes.GetSlotCount(); ++slot) {
            const std::string now = genomes.GetMoniker(slot);
            if (now.empty())
                continue;
            const std::string& old = monikers[position];
            if (theAgentManager().FindAgentByMoniker(old).IsNull())
                world.MarkFileForAttic(MakeGenomeFilePath(old));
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
    if (reconciled)
        for (const std::string& m : monikers)
            histories.GetCreatureHistory(m).AddEvent(kLifeEventImported, std::string(), std::string(), true);

    for (const std::string& photo : ec::PhotographsOf(histories.GetCreatureHistory(moniker)))
        WritePhotograph(manager, world, photo);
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
