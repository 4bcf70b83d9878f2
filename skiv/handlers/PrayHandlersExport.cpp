// PRAY EXPO: the targeted creature leaves the world in an exported creature
// file. Everything that can refuse the export is looked at before anything
// changes: the moniker, the chunk names the file would add, the names and
// the files of the genomes and photographs it carries. Then the histories
// gain their Exported events, the chunks are appended one by one, and the
// creature is killed (or, exporting itself, marked for killing). A file
// that cannot be written whole is taken back with the events.
#include <sstream>
#include <string>
#include <vector>

#include "agents/AgentManager.h"
#include "agents/EventScriptNumbers.h"
#include "common/DirectoryTable.h"
#include "common/File.h"
#include "common/FilePath.h"
#include "common/OmbrelianArchive.h"
#include "creature/Creature.h"
#include "creature/ExportedCreatureFile.h"
#include "creature/GenomeStore.h"
#include "creature/ReproductiveFaculty.h"
#include "skiv/handlers/CreatureTarg.h"
#include "skiv/handlers/CurrentWorld.h"
#include "skiv/handlers/PrayHandlers.h"
#include "skiv/handlers/PrayHandlersSupport.h"
#include "skiv/SKIVMachine.h"

namespace ec = exported_creature;

namespace {

// EXPO's answers.
constexpr int kExported = 0;
constexpr int kAlreadyKnown = 1;
// The archive mode in which other agents are written as null references.
constexpr int kOthersAsNull = 1;

// The whole content of an existing, non-empty file.
std::string ReadWholeFile(const std::string& path) {
    File file(path, GENERIC_READ, FILE_SHARE_READ);
    std::string bytes(static_cast<std::size_t>(file.GetSize()), '\0');
    if (file.Read(bytes.data(), file.GetSize()) != file.GetSize())
        throw ec::Exception("Could not read all of \"" + path + "\"");
    return bytes;
}

// Appends one chunk, compressed; the manager's refusal ends the script with
// its report.
void Append(PrayManager::FileAppend& file, const std::string& name, const std::string& type, const std::string& data) {
    try {
        file.Add(name, type, static_cast<std::int32_t>(data.size()), data.data(), true);
    } catch (const PrayException& error) {
        RethrowAsRunError(PrayHandlers::ConvertPrayException(error));
    }
}

// The archived creature, alone: links to other agents are broken first and
// any reference to another agent is written as null.
std::string ArchivedCreature(AgentHandle& target) {
    target.GetAgent().BreakLinksToOtherAgents();
    std::ostringstream bytes(std::ios::binary);
    {
        OmbrelianArchive archive(bytes, OmbrelianArchive::Save);
        // Nothing another world's import would refuse.
        archive.SetLimits(OmbrelianArchive::kDownloadLimits);
        archive.SetCloneMode(kOthersAsNull);
        WriteAgentHandle(archive, target);
        archive.Finish();
    }
    return std::move(bytes).str();
}

struct CarriedFile {
    std::string chunkName;
    std::string bytes;
};

}  // namespace

int PrayHandlers::IntegerRV_EXPO(SKIVMachine& vm) {
    // The world's folders are looked for once: every genome file read here
    // asks for the genetics folder again.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    std::string givenType;
    vm.FetchStringRV(givenType);
    const std::string tagType = ec::TagChunkType(givenType);

    Creature& creature = CreatureTarg(vm);
    AgentHandle target = vm.GetTarg();
    const std::string moniker = creature.GetMoniker();
    if (moniker.empty())
        throw ec::Exception("PRAY EXPO: the creature has no genome of its own to export");
    HistoryStore& histories = handler_world::CurrentWorld().GetHistoryStore();
    CreatureHistory& history = histories.GetCreatureHistory(moniker);
    const std::string path = FilePath(ec::FileName(history.name, moniker), EXPORTED_RUDEDEVAV_DIR, true).GetFullPath();
    PrayManager& manager = pray_handlers::Manager();

    // Nothing may change before every refusal has had its say.
    const GenomeStore& genomes = creature.GetGenomeStore();
    std::vector<std::string> monikers;
    for (int slot = 0; slot < genomes.GetSlotCount(); ++slot) {
        const std::string m = genomes.GetMoniker(slot);
        if (m.empty())
            continue;
        if (manager.GetChunkStatus(ec::GenomeChunkName(m)) != PrayManager::kAbsent)
            return kAlreadyKnown;
        monikers.push_back(m);
    }
    const std::vector<std::string> photos = ec::PhotographsOf(history);
    std::vector<std::string> otherNames = {ec::HistoryListChunkName(moniker), ec::CreatureChunkName(moniker), moniker};
    for (const std::string& photo : photos)
        otherNames.push_back(ec::PhotoChunkName(photo));
    for (const std::string& name : otherNames)
        if (manager.GetChunkStatus(name) != PrayManager::kAbsent)
            return kAlreadyKnown;

    std::vector<CarriedFile> carried;
    for (const std::string& m : monikers)
        carried.push_back({ec::GenomeChunkName(m), ReadWholeFile(GetGenomeFilePath(m))});
    const std::size_t genomeCount = carried.size();
    for (const std::string& photo : photos) {
        if (!ec::NamesPlainFile(photo))
            throw ec::Exception("PRAY EXPO: the history names a photograph that is no plain file name: \"" + photo +
                                "\"");
        const FilePath file(photo + ec::kPhotoFileExtension, IMAGES_DIR, true);
        carried.push_back({ec::PhotoChunkName(photo), ReadWholeFile(file.GetFullPath())});
    }

    // The histories end with the creature leaving; their scripts are queued
    // only once it has left. The file carries these events, so they are
    // added first; a file that is not written whole takes them back with it.
    // (Every moniker listed is a real one: each history takes its event.)
    std::vector<CreatureHistory*> listed;
    for (const std::string& m : monikers) {
        CreatureHistory& leaving = histories.GetCreatureHistory(m);
        leaving.AddEvent(kLifeEventExported, std::string(), std::string(), false);
        listed.push_back(&leaving);
    }
    {
        // The file is opened once for all the chunks and closed before the
        // rescan reads it.
        PrayManager::FileAppend file(manager, path);
        try {
            Append(file, ec::HistoryListChunkName(moniker), ec::kHistoryListType,
                   ec::WriteHistoryList(monikers, std::vector<const CreatureHistory*>(listed.begin(), listed.end())));
            Append(file, ec::CreatureChunkName(moniker), ec::kCreatureType, ArchivedCreature(target));
            for (std::size_t i = 0; i < carried.size(); ++i)
                Append(file, carried[i].chunkName, i < genomeCount ? ec::kGenomeType : ec::kPhotoType,
                       carried[i].bytes);

            ec::TagFacts facts;
            facts.exported = &history.events.back();
            facts.history = &history;
            creature.GetBodyPartFileName(Skeleton::kHeadChain, facts.headGallery);
            facts.pregnant = creature.HasFaculties() && creature.GetReproductiveFaculty().IsPregnant();
            std::ostringstream tags(std::ios::binary);
            ec::MakeTagBlock(facts).SaveToStream(tags);
            Append(file, moniker, tagType, std::move(tags).str());
        } catch (...) {
            // The creature has not left: no part of its file stays, and its
            // histories do not say it left.
            file.Discard();
            for (CreatureHistory* leaving : listed)
                leaving->events.pop_back();
            throw;
        }
    }

    // A creature exporting itself goes at its turn in the agent pass, so
    // that its own script is not pulled from under it.
    if (target == vm.GetOwner())
        creature.toBeKilled = true;
    else
        theAgentManager().KillAgent(target);
    for (const std::string& m : monikers) {
        SKIVVar p1, p2;
        p1.SetString(m);
        p2.SetInteger(histories.GetCreatureHistory(m).GetEventCount() - 1);
        theAgentManager().QueueScript(eventLifeEvent, AgentHandle(), p1, p2);
    }
    pray_handlers::Guarded([&] { manager.RescanFolders(); });
    return kExported;
}
