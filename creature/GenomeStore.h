#pragma once
// An agent's numbered slots of genome monikers. A moniker is the unique name
// of a genome, whose file is moniker + ".gen" in the world's copy of the
// genetics directory. Genome files are never rewritten: every operation that
// makes a genome writes it under a fresh moniker, hands the file to the
// world's bookkeeping and records how it was made in the creature histories.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FilePath;
class Genome;
class OmbrelianArchive;

class GenomeStore {
public:
    // Life events recorded by the store.
    enum GenesisEvent {
        kConceived = 0,
        kSpliced = 1,
        kEngineered = 2,
        kBecamePregnant = 8,
        kImpregnated = 9,
        kCloned = 14,
        kCloneSource = 15,
    };

    // Slots run from 0 to kSlotLimit - 1: a store grows to hold the slot
    // written, so a slot from a script cannot claim memory without bound.
    static constexpr int kSlotLimit = 1024;
    static bool IsSlot(int slot) { return slot >= 0 && slot < kSlotLimit; }
    // The slots beside slot 0, a creature's own genome.
    static bool IsSpareSlot(int slot) { return slot >= 1 && slot < kSlotLimit; }

    // Whether text has the form of a moniker this engine makes: a
    // generation of 3 to 10 decimal digits, "-", a word of 4 printable
    // characters (no path separator), "-" and a unique identifier. Monikers
    // brought in from files name genome files here, and a name of another
    // form could be one of the game's own genomes.
    static bool HasMonikerForm(std::string_view text);

    // "" for an empty slot, a negative one or one past the end.
    std::string GetMoniker(int slot) const;
    // The same without the copy; valid until the store changes.
    const std::string& MonikerAt(int slot) const;
    // GetMoniker(slot) == moniker, without the copy.
    bool SlotHolds(int slot, const std::string& moniker) const {
        return slot >= 0 && slot < GetSlotCount() ? m_monikers[static_cast<std::size_t>(slot)] == moniker
                                                  : moniker.empty();
    }
    // The slot holds a moniker (no copy made).
    bool HasMoniker(int slot) const {
        return slot >= 0 && slot < GetSlotCount() && !m_monikers[static_cast<std::size_t>(slot)].empty();
    }
    // False for a slot outside 0 to kSlotLimit - 1. The slot's old genome is
    // released first; the store grows with empty slots as needed.
    bool SetMoniker(int slot, const std::string& moniker);
    // Empties the slot, marking its genome file for the attic.
    void ClearSlot(int slot);
    void ClearAll();
    // Takes the moniker of the source's slot (no file bookkeeping).
    bool MoveSlotFrom(int slot, GenomeStore& source, int sourceSlot);
    int GetSlotCount() const { return static_cast<int>(m_monikers.size()); }

    // A genome file of the game's genetics directory (else the world's copy)
    // matching pattern + ".gen", picked at random, made a new genome.
    bool LoadEngineeredFile(int slot, const std::string& pattern);
    // A copy of source's genome under a new moniker of the same generation.
    bool CloneGenome(int slot, const std::string& source);
    // The child of two slots' genomes.
    bool Crossover(int childSlot, GenomeStore& mumStore, int mumSlot, GenomeStore& dadStore, int dadSlot,
                   std::uint8_t mumChance, std::uint8_t mumDegree, std::uint8_t dadChance, std::uint8_t dadDegree,
                   bool conception);
    // The sibling's genes again under a new moniker of these parents.
    bool IdenticalTwin(int childSlot, GenomeStore& mumStore, int mumSlot, GenomeStore& dadStore, int dadSlot,
                       const std::string& sibling);
    // Every slot's genome cloned under a new moniker.
    void CloneAll();
    // The same for a creature that comes from a file: each filled slot, in
    // order, takes a clone of the genome whose file's bytes files gives at
    // the same position. The old monikers are the file's word: this world
    // may hold them (a creature, a slot, a history), so their genome files
    // are neither read, written nor marked, and their slots let go of them
    // without bookkeeping. Throws Genome::GenomeException for bytes that are
    // no genome file, and when files does not give one per filled slot.
    void CloneAllFromFiles(const std::vector<std::string_view>& files);

    // Archive form: slot count, then each moniker. Read refuses (archive
    // exception) a moniker holding a path separator or "..".
    void Write(OmbrelianArchive& archive) const;
    void Read(OmbrelianArchive& archive);

    // A new moniker of these parents whose file does not exist yet.
    static std::string NewMoniker(const std::string& mum, const std::string& dad, int genus);
    // Generation, "-", four characters from the catalogue, "-", unique text.
    static std::string GenerateMoniker(const std::string& mum, const std::string& dad, int genus);
    // The number a moniker begins with; 0 when none.
    static int GetGeneration(const std::string& moniker);

private:
    static void RecordGenesisEvents(Genome& genome, const std::string& moniker1, const std::string& moniker2, int type);
    // GenerateMoniker built in moniker (its room kept), which must be
    // neither parent.
    static void GenerateMonikerInto(const std::string& mum, const std::string& dad, int genus, std::string& moniker);
    // A new moniker whose file is in no letter case in folder ("": any),
    // built in moniker as above.
    static void NewMonikerIn(const std::string& folder, const std::string& mum, const std::string& dad, int genus,
                             std::string& moniker);
    // Names the genome with a new moniker, writes it in folder (the world's
    // copy of the genetics directory) and records the file. The In form
    // builds the moniker in moniker as above: a conception keeps one.
    static std::string WriteUnderNewMoniker(Genome& genome, const std::string& mum, const std::string& dad);
    static void WriteUnderNewMonikerIn(const std::string& folder, Genome& genome, const std::string& mum,
                                       const std::string& dad, std::string& moniker);

    std::vector<std::string> m_monikers;
};

// The moniker's genome file in the world's copy of the genetics directory
// (made when missing); "" for an empty moniker, one holding a path separator,
// or when there is no world.
std::string GetGenomeFilePath(const std::string& moniker);
// The moniker's file as the world's file bookkeeping receives it.
FilePath MakeGenomeFilePath(const std::string& moniker);
// The same for a file just written to GetGenomeFilePath(moniker): it is in
// the world's copy, so the disk is not asked where it is.
FilePath MakeWrittenGenomeFilePath(const std::string& moniker);
bool GenomeFileExists(const std::string& moniker);
