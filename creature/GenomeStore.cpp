#include "creature/GenomeStore.h"

#include "app/App.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "common/UniqueIdentifier.h"
#include "creature/Genome.h"
#include "creature/GenomeFileNames.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr char kGenomeExtension[] = ".gen";
constexpr char kFriendlyNamesTag[] = "Moniker Friendly Names";
constexpr std::size_t kWordSize = 4;
constexpr char kWordFiller[] = "xxxx";

// Monikers name files and come from archives and other worlds: one that
// could lead out of the genetics folder names no file.
bool HoldsPathSeparator(const std::string& text) { return text.find_first_of("/\\") != std::string::npos; }

HistoryStore* WorldHistories() {
    World* world = theApp().GetWorld();
    return world ? &world->GetHistoryStore() : nullptr;
}

void MarkForBasement(const std::string& moniker) {
    if (World* world = theApp().GetWorld())
        world->MarkFileForBasement(MakeGenomeFilePath(moniker));
}

GenomeFileNames& TakenNames() {
    static GenomeFileNames names;
    return names;
}

// The world's copy of the genetics directory (made when missing), ending in
// "/"; "" when there is no world.
std::string WorldGenetics() {
    std::string folder;
    if (!theDirectoryTable().GetWorldCopyOfDirectory(GENETICS_DIR, folder, true))
        folder.clear();
    return folder;
}

// The moniker's file in folder under exactly its name: what a new moniker is
// written to (no file of that name exists in any letter case) and what a
// genome is read from (the reader looks for another case when it is
// missing). "" when the moniker names no plain file there.
std::string GenomeFileIn(const std::string& folder, const std::string& moniker) {
    if (folder.empty() || moniker.empty() || HoldsPathSeparator(moniker))
        return std::string();
    // Made in one piece: the path is built for every genome a store opens.
    std::string path;
    path.reserve(folder.size() + moniker.size() + sizeof kGenomeExtension - 1);
    return path.append(folder).append(moniker).append(kGenomeExtension);
}

}  // namespace

std::string GetGenomeFilePath(const std::string& moniker) {
    if (moniker.empty() || HoldsPathSeparator(moniker))
        return std::string();
    const std::string folder = WorldGenetics();
    return folder.empty() ? folder : ResolveFileNameCase(folder + moniker + kGenomeExtension);
}

FilePath MakeGenomeFilePath(const std::string& moniker) {
    return FilePath(moniker + kGenomeExtension, GENETICS_DIR, true);
}

bool GenomeFileExists(const std::string& moniker) {
    const std::string path = GetGenomeFilePath(moniker);
    return !path.empty() && FileExists(path);
}

std::string GenomeStore::GetMoniker(int slot) const {
    return slot >= 0 && slot < GetSlotCount() ? m_monikers[static_cast<std::size_t>(slot)] : std::string();
}

bool GenomeStore::SetMoniker(int slot, const std::string& moniker) {
    if (slot < 0)
        return false;
    ClearSlot(slot);
    if (slot >= GetSlotCount())
        m_monikers.resize(static_cast<std::size_t>(slot) + 1);
    m_monikers[static_cast<std::size_t>(slot)] = moniker;
    return true;
}

void GenomeStore::ClearSlot(int slot) {
    if (slot < 0 || slot >= GetSlotCount())
        return;
    std::string& moniker = m_monikers[static_cast<std::size_t>(slot)];
    if (moniker.empty())
        return;
    if (World* world = theApp().GetWorld())
        world->MarkFileForAttic(MakeGenomeFilePath(moniker));
    moniker.clear();
}

void GenomeStore::ClearAll() {
    for (int slot = 0; slot < GetSlotCount(); ++slot)
        ClearSlot(slot);
}

bool GenomeStore::MoveSlotFrom(int slot, GenomeStore& source, int sourceSlot) {
    if (&source == this && slot == sourceSlot)
        return true;
    const std::string moniker = source.GetMoniker(sourceSlot);
    if (moniker.empty()) {
        ClearSlot(slot);
        return true;
    }
    if (!SetMoniker(slot, moniker))
        return false;
    source.m_monikers[static_cast<std::size_t>(sourceSlot)].clear();
    return true;
}

int GenomeStore::GetGeneration(const std::string& moniker) {
    long long generation = 0;
    for (char c : moniker) {
        if (c < '0' || c > '9')
            break;
        generation = std::min<long long>(generation * 10 + (c - '0'), INT_MAX - 1);
    }
    return static_cast<int>(generation);
}

std::string GenomeStore::GenerateMoniker(const std::string& mum, const std::string& dad, int genus) {
    Catalogue& catalogue = theCatalogue();
    std::string tag = std::string(kFriendlyNamesTag) + " " + std::to_string(genus + 1);
    if (!catalogue.TagPresent(tag))
        tag = kFriendlyNamesTag;
    const int entries = catalogue.GetTagCount(tag);  // CLE0015 when missing too
    const std::string entry = catalogue.Get(tag, RandomInt(0, entries - 1));
    // The entry repeated to four characters; "xxxx" for an empty one.
    char word[kWordSize];
    for (std::size_t i = 0; i < kWordSize; ++i)
        word[i] = entry.empty() ? kWordFiller[i] : entry[i % entry.size()];

    int generation = std::max(GetGeneration(mum), GetGeneration(dad)) + 1;
    if (!mum.empty() && dad.empty())
        generation = GetGeneration(mum);
    char number[16];
    const int digits = std::snprintf(number, sizeof number, "%03d", generation);
    const std::string unique = GenerateUniqueIdentifier(mum, dad);
    std::string moniker;
    moniker.reserve(static_cast<std::size_t>(digits) + kWordSize + unique.size() + 2);
    moniker.append(number).append(1, '-').append(word, kWordSize).append(1, '-').append(unique);
    return moniker;
}

std::string GenomeStore::NewMoniker(const std::string& mum, const std::string& dad, int genus) {
    return NewMonikerIn(WorldGenetics(), mum, dad, genus);
}

std::string GenomeStore::NewMonikerIn(const std::string& folder, const std::string& mum, const std::string& dad,
                                      int genus) {
    std::string moniker;
    do
        moniker = GenerateMoniker(mum, dad, genus);
    while (!GenomeFileIn(folder, moniker).empty() &&
           TakenNames().IsTaken(folder, moniker + kGenomeExtension));
    return moniker;
}

std::string GenomeStore::WriteUnderNewMoniker(Genome& genome, const std::string& mum, const std::string& dad) {
    return WriteUnderNewMonikerIn(WorldGenetics(), genome, mum, dad);
}

std::string GenomeStore::WriteUnderNewMonikerIn(const std::string& folder, Genome& genome, const std::string& mum,
                                                const std::string& dad) {
    const std::string moniker = NewMonikerIn(folder, mum, dad, genome.GetGenus());
    genome.SetMoniker(moniker);
    const std::string name = moniker + kGenomeExtension;
    genome.Write(GenomeFileIn(folder, moniker));
    TakenNames().Written(folder, name);
    // Written there: in the world's copy of the directory.
    if (World* world = theApp().GetWorld())
        world->MarkFileForBasement(FilePath(name, GENETICS_DIR, false, true));
    return moniker;
}

void GenomeStore::RecordGenesisEvents(Genome& genome, const std::string& moniker1, const std::string& moniker2,
                                      int type) {
    HistoryStore* histories = WorldHistories();
    if (!histories)
        return;
    const std::string& child = genome.GetMoniker();
    CreatureHistory& history = histories->GetCreatureHistory(child);
    history.genus = genome.GetGenus();
    history.pointMutationCount = genome.GetPointMutationCount();
    history.crossoverCount = genome.GetCrossoverCount();
    history.AddEvent(type, moniker1, moniker2, true);
    if (type == kConceived) {
        histories->GetCreatureHistory(moniker1).AddEvent(kBecamePregnant, child, moniker2, true);
        histories->GetCreatureHistory(moniker2).AddEvent(kImpregnated, child, moniker1, true);
    } else if (type == kCloned) {
        histories->GetCreatureHistory(moniker1).AddEvent(kCloneSource, child, std::string(), true);
    }
}

bool GenomeStore::LoadEngineeredFile(int slot, const std::string& pattern) {
    // The world's folders are looked up once for the whole operation.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    // The pattern names files inside the genetics folders only.
    if (HoldsPathSeparator(pattern))
        return false;
    const std::string filePattern = pattern + kGenomeExtension;
    std::vector<std::string> names;
    // An unset directory is no directory (not the current one).
    if (const std::string main = theApp().GetDirectory(GENETICS_DIR); !main.empty())
        GetFilesInDirectory(main, names, filePattern);
    if (names.empty()) {
        std::string worldCopy;
        if (theApp().GetWorldCopyOfDirectory(GENETICS_DIR, worldCopy, true))
            GetFilesInDirectory(worldCopy, names, filePattern);
    }
    if (names.empty())
        return false;
    const std::string name = names[static_cast<std::size_t>(RandomInt(0, static_cast<int>(names.size()) - 1))];
    const std::string path = FilePath(name, GENETICS_DIR, true).GetFullPath();
    if (path.empty() || !FileExists(path))
        return false;

    Genome genome(path, 0, 0, 0, std::string());
    genome.ClearParentMonikers();
    const std::string moniker = WriteUnderNewMoniker(genome, std::string(), std::string());
    if (!SetMoniker(slot, moniker))
        return false;
    RecordGenesisEvents(genome, std::string(), name, kEngineered);
    return true;
}

bool GenomeStore::CloneGenome(int slot, const std::string& source) {
    // The world's folders are looked up once for the whole operation.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    if (source.empty() || !GenomeFileExists(source))
        return false;
    Genome genome(GetGenomeFilePath(source), 0, 0, 0, std::string());
    genome.ClearParentMonikers();
    const std::string moniker = WriteUnderNewMoniker(genome, source, std::string());
    if (!SetMoniker(slot, moniker))
        return false;
    RecordGenesisEvents(genome, source, std::string(), kCloned);
    return true;
}

bool GenomeStore::Crossover(int childSlot, GenomeStore& mumStore, int mumSlot, GenomeStore& dadStore, int dadSlot,
                            std::uint8_t mumChance, std::uint8_t mumDegree, std::uint8_t dadChance,
                            std::uint8_t dadDegree, bool conception) {
    // The world's folders are looked up once for the whole operation.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    const std::string mum = mumStore.GetMoniker(mumSlot);
    const std::string dad = dadStore.GetMoniker(dadSlot);
    if (mum.empty() || dad.empty())
        return false;
    const std::string folder = WorldGenetics();
    Genome mumGenome(GenomeFileIn(folder, mum), 0, 0, 0, mum);
    Genome dadGenome(GenomeFileIn(folder, dad), 0, 0, 0, dad);
    Genome child;
    child.CreateByCrossover(std::string(), mumGenome, dadGenome, mumChance, mumDegree, dadChance, dadDegree);
    const std::string moniker = WriteUnderNewMonikerIn(folder, child, mum, dad);
    SetMoniker(childSlot, moniker);
    RecordGenesisEvents(child, mum, dad, conception ? kConceived : kSpliced);
    return true;
}

bool GenomeStore::IdenticalTwin(int childSlot, GenomeStore& mumStore, int mumSlot, GenomeStore& dadStore,
                                int dadSlot, const std::string& sibling) {
    // The world's folders are looked up once for the whole operation.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    const std::string mum = mumStore.GetMoniker(mumSlot);
    const std::string dad = dadStore.GetMoniker(dadSlot);
    if (mum.empty() || dad.empty() || sibling.empty() || !GenomeFileExists(sibling))
        return false;
    Genome genome(GetGenomeFilePath(sibling), 0, 0, 0, std::string());
    const std::string moniker = WriteUnderNewMoniker(genome, mum, dad);
    SetMoniker(childSlot, moniker);
    RecordGenesisEvents(genome, mum, dad, kConceived);
    return true;
}

void GenomeStore::CloneAll() {
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        const std::string old = GetMoniker(slot);
        if (old.empty())
            continue;
        CloneGenome(slot, old);
        MarkForBasement(old);
        if (HistoryStore* histories = WorldHistories()) {
            const CreatureHistory& from = histories->GetCreatureHistory(old);
            const int gender = from.gender, variant = from.variant;
            CreatureHistory& to = histories->GetCreatureHistory(GetMoniker(slot));
            to.gender = gender;
            to.variant = variant;
        }
    }
}

void GenomeStore::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<std::int32_t>(m_monikers.size()));
    for (const std::string& moniker : m_monikers)
        archive.WriteString(moniker);
}

void GenomeStore::Read(OmbrelianArchive& archive) {
    std::int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0)
        throw OmbrelianArchive::Exception("GenomeStore::Read: a negative slot count");
    std::vector<std::string> monikers;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string moniker;
        archive.ReadString(moniker);
        // Monikers name genome and gallery files: none may lead out of the
        // game's folders.
        if (HoldsPathSeparator(moniker) || moniker.find("..") != std::string::npos)
            throw OmbrelianArchive::Exception("GenomeStore::Read: a moniker that names no plain file");
        monikers.push_back(std::move(moniker));
    }
    m_monikers = std::move(monikers);
}
