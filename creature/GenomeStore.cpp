#include "creature/GenomeStore.h"

#include "common/AppHost.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "common/UniqueIdentifier.h"
#include "creature/Genome.h"
#include "creature/GenomeFileNames.h"
#include "skiv/ScriptHost.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>

namespace {

constexpr char kGenomeExtension[] = ".gen";
constexpr char kFriendlyNamesTag[] = "Moniker Friendly Names";
constexpr std::size_t kWordSize = 4;
constexpr char kWordFiller[] = "xxxx";
constexpr std::size_t kUniqueSize = 4 * 5 + 3;  // four groups of five, three dashes

// Monikers name files and come from archives and other worlds: one that
// could lead out of the genetics folder names no file.
bool HoldsPathSeparator(const std::string& text) { return text.find_first_of("/\\") != std::string::npos; }

// The generation's digits: at least the three it is written with, at most
// as many as an int holds.
constexpr std::size_t kFewestGenerationDigits = 3;
constexpr std::size_t kMostGenerationDigits = 10;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A character of a moniker's word: the catalogue's friendly names give
// letters, but any printable character but a separator is taken.
bool IsWordCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte != 0x7f && c != '/' && c != '\\' && c != ':';
}

HistoryStore* WorldHistories() {
    World* world = theAppHost().GetWorld();
    return world ? &world->GetHistoryStore() : nullptr;
}

void MarkForBasement(const std::string& moniker) {
    if (World* world = theAppHost().GetWorld())
        world->MarkFileForBasement(MakeGenomeFilePath(moniker));
}

GenomeFileNames& TakenNames() {
    static GenomeFileNames names;
    return names;
}

// The world's copy of the genetics directory (made when missing), ending in
// "/", built in folder (its room kept); "" when there is no world.
void WorldGeneticsInto(std::string& folder) {
    if (!theDirectoryTable().GetWorldCopyOfDirectory(GENETICS_DIR, folder, true))
        folder.clear();
}

std::string WorldGenetics() {
    std::string folder;
    WorldGeneticsInto(folder);
    return folder;
}

// Whether the moniker names a plain file in folder (see GenomeFileInto).
bool NamesGenomeFile(const std::string& folder, const std::string& moniker) {
    return !folder.empty() && !moniker.empty() && !HoldsPathSeparator(moniker);
}

// The moniker's file in folder under exactly its name, built in path (its
// room kept): what a new moniker is written to (no file of that name exists
// in any letter case) and what a genome is read from (the reader looks for
// another case when it is missing). False, path emptied, when the moniker
// names no plain file there.
bool GenomeFileInto(const std::string& folder, const std::string& moniker, std::string& path) {
    path.clear();
    if (!NamesGenomeFile(folder, moniker))
        return false;
    path.reserve(folder.size() + moniker.size() + sizeof kGenomeExtension - 1);
    path.append(folder).append(moniker).append(kGenomeExtension);
    return true;
}

// Texts a new genome's naming and writing build, kept from one genome to
// the next for their room.
struct NamingBuffers {
    std::string tag;   // the catalogue tag of friendly names
    std::string name;  // moniker + ".gen"
    std::string path;  // folder + name
    // The name in the world's copy of the genetics directory, as the world
    // records the file it made.
    FilePath made{std::string(), GENETICS_DIR, false, true};
};

NamingBuffers& Naming() {
    static NamingBuffers buffers;
    return buffers;
}

// What a crossover reads and builds: the parents' monikers and genomes, the
// child and the folder, kept from one to the next so that a conception
// takes memory only for what it leaves behind. Crossovers run one at a time
// (they run no script).
struct CrossoverBuffers {
    std::string mum;
    std::string dad;
    std::string folder;
    std::string path;
    std::string moniker;  // the child's
    Genome mumGenome;
    Genome dadGenome;
    Genome child;
};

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

FilePath MakeWrittenGenomeFilePath(const std::string& moniker) {
    return FilePath(moniker + kGenomeExtension, GENETICS_DIR, false, true);
}

bool GenomeFileExists(const std::string& moniker) {
    const std::string path = GetGenomeFilePath(moniker);
    return !path.empty() && FileExists(path);
}

std::string GenomeStore::GetMoniker(int slot) const { return MonikerAt(slot); }

const std::string& GenomeStore::MonikerAt(int slot) const {
    static const std::string kNone;
    return slot >= 0 && slot < GetSlotCount() ? m_monikers[static_cast<std::size_t>(slot)] : kNone;
}

bool GenomeStore::SetMoniker(int slot, const std::string& moniker) {
    if (!IsSlot(slot))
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
    if (World* world = theAppHost().GetWorld())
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

bool GenomeStore::HasMonikerForm(std::string_view text) {
    // From the end: the identifier and the word have fixed sizes.
    constexpr std::size_t kTail = 1 + kWordSize + 1 + kUniqueSize;
    if (text.size() < kFewestGenerationDigits + kTail || text.size() > kMostGenerationDigits + kTail)
        return false;
    const std::size_t digits = text.size() - kTail;
    const std::string_view word = text.substr(digits + 1, kWordSize);
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(digits), IsDigit) &&
           text[digits] == '-' && std::all_of(word.begin(), word.end(), IsWordCharacter) &&
           text[digits + 1 + kWordSize] == '-' && IsUniqueIdentifierForm(text.substr(text.size() - kUniqueSize));
}

std::string GenomeStore::GenerateMoniker(const std::string& mum, const std::string& dad, int genus) {
    std::string moniker;
    GenerateMonikerInto(mum, dad, genus, moniker);
    return moniker;
}

void GenomeStore::GenerateMonikerInto(const std::string& mum, const std::string& dad, int genus, std::string& moniker) {
    Catalogue& catalogue = theCatalogue();
    // Built in a kept string: a moniker is made at every conception.
    std::string& tag = Naming().tag;
    char genusNumber[16];
    const int genusDigits = std::snprintf(genusNumber, sizeof genusNumber, "%d", genus + 1);
    tag.assign(kFriendlyNamesTag).append(1, ' ').append(genusNumber, static_cast<std::size_t>(genusDigits));
    if (!catalogue.TagPresent(tag))
        tag.assign(kFriendlyNamesTag);
    const int entries = catalogue.GetTagCount(tag);  // CLE0015 when missing too
    const std::string_view entry = catalogue.Get(tag, RandomInt(0, entries - 1));
    // The entry repeated to four characters; "xxxx" for an empty one.
    char word[kWordSize];
    for (std::size_t i = 0; i < kWordSize; ++i)
        word[i] = entry.empty() ? kWordFiller[i] : entry[i % entry.size()];

    int generation = std::max(GetGeneration(mum), GetGeneration(dad)) + 1;
    if (!mum.empty() && dad.empty())
        generation = GetGeneration(mum);
    char number[16];
    const int digits = std::snprintf(number, sizeof number, "%03d", generation);
    moniker.clear();
    moniker.reserve(static_cast<std::size_t>(digits) + kWordSize + kUniqueSize + 2);
    moniker.append(number).append(1, '-').append(word, kWordSize).append(1, '-');
    AppendUniqueIdentifier(moniker, mum, dad);
}

std::string GenomeStore::NewMoniker(const std::string& mum, const std::string& dad, int genus) {
    std::string moniker;
    NewMonikerIn(WorldGenetics(), mum, dad, genus, moniker);
    return moniker;
}

void GenomeStore::NewMonikerIn(const std::string& folder, const std::string& mum, const std::string& dad, int genus,
                               std::string& moniker) {
    std::string& name = Naming().name;
    for (;;) {
        GenerateMonikerInto(mum, dad, genus, moniker);
        if (!NamesGenomeFile(folder, moniker))
            break;
        name.assign(moniker).append(kGenomeExtension);
        if (!TakenNames().IsTaken(folder, name))
            break;
    }
}

std::string GenomeStore::WriteUnderNewMoniker(Genome& genome, const std::string& mum, const std::string& dad) {
    std::string moniker;
    WriteUnderNewMonikerIn(WorldGenetics(), genome, mum, dad, moniker);
    return moniker;
}

void GenomeStore::WriteUnderNewMonikerIn(const std::string& folder, Genome& genome, const std::string& mum,
                                         const std::string& dad, std::string& moniker) {
    NewMonikerIn(folder, mum, dad, genome.GetGenus(), moniker);
    genome.SetMoniker(moniker);
    NamingBuffers& naming = Naming();
    GenomeFileInto(folder, moniker, naming.path);
    genome.Write(naming.path);
    naming.name.assign(moniker).append(kGenomeExtension);
    TakenNames().Written(folder, naming.name);
    // Written there: in the world's copy of the directory.
    if (World* world = theAppHost().GetWorld()) {
        naming.made.Set(naming.name, GENETICS_DIR);
        world->MarkFileForBasement(naming.made);
    }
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
    // A slot the store cannot hold makes no genome file either.
    if (!IsSlot(slot))
        return false;
    // The world's folders are looked up once for the whole operation.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    // The pattern names files inside the genetics folders only.
    if (HoldsPathSeparator(pattern))
        return false;
    const std::string filePattern = pattern + kGenomeExtension;
    std::vector<std::string> names;
    // An unset directory is no directory (not the current one).
    if (const std::string main = theScriptHost().GetDirectory(GENETICS_DIR); !main.empty())
        GetFilesInDirectory(main, names, filePattern);
    if (names.empty()) {
        std::string worldCopy;
        if (theAppHost().GetWorldCopyOfDirectory(GENETICS_DIR, worldCopy, true))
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
    if (!IsSlot(slot))
        return false;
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
    if (!IsSlot(childSlot))
        return false;
    // The world's folders are looked up once for the whole operation.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    static CrossoverBuffers buffers;
    // Copies: the child's slot may be a parent's, or grow the store.
    std::string& mum = buffers.mum;
    std::string& dad = buffers.dad;
    mum.assign(mumStore.MonikerAt(mumSlot));
    dad.assign(dadStore.MonikerAt(dadSlot));
    if (mum.empty() || dad.empty())
        return false;
    const std::string& folder = buffers.folder;
    WorldGeneticsInto(buffers.folder);
    GenomeFileInto(folder, mum, buffers.path);
    buffers.mumGenome.Reload(buffers.path, 0, 0, 0, mum);
    GenomeFileInto(folder, dad, buffers.path);
    buffers.dadGenome.Reload(buffers.path, 0, 0, 0, dad);
    Genome& child = buffers.child;
    child.CreateByCrossover(std::string(), buffers.mumGenome, buffers.dadGenome, mumChance, mumDegree, dadChance,
                            dadDegree);
    WriteUnderNewMonikerIn(folder, child, mum, dad, buffers.moniker);
    SetMoniker(childSlot, buffers.moniker);
    RecordGenesisEvents(child, mum, dad, conception ? kConceived : kSpliced);
    return true;
}

bool GenomeStore::IdenticalTwin(int childSlot, GenomeStore& mumStore, int mumSlot, GenomeStore& dadStore, int dadSlot,
                                const std::string& sibling) {
    if (!IsSlot(childSlot))
        return false;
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

void GenomeStore::CloneAllFromFiles(const std::vector<std::string_view>& files) {
    const auto filled = std::count_if(m_monikers.begin(), m_monikers.end(),
                                      [](const std::string& moniker) { return !moniker.empty(); });
    if (static_cast<std::size_t>(filled) != files.size())
        throw Genome::GenomeException("GenomeStore::CloneAllFromFiles: " + std::to_string(files.size()) +
                                          " genomes for " + std::to_string(filled) + " filled slots",
                                      0);
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    std::size_t position = 0;
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        const std::string old = GetMoniker(slot);
        if (old.empty())
            continue;
        const std::string_view file = files[position++];
        Genome genome;
        genome.LoadFileBytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), old + kGenomeExtension);
        genome.ClearParentMonikers();
        m_monikers[static_cast<std::size_t>(slot)] = WriteUnderNewMoniker(genome, old, std::string());
        RecordGenesisEvents(genome, old, std::string(), kCloned);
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
