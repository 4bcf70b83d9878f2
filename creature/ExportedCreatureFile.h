#pragma once
// The file a creature travels in between worlds: a resource file in the
// Exported Rudedevav directory whose chunks are named after the creature's
// moniker. In the order they are written: the history list (every moniker the
// creature's genome store holds, each with its life history), the archived
// creature, one genome chunk per moniker, one photograph chunk per picture
// its own history names, and a tag block that menus read before importing.
//
// Everything here is read back from files that other worlds (or anyone) made,
// so the reader checks what it is given: counts that cannot be met end the
// read before anything is sized by them, and monikers that would name a file
// outside its folder are refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "common/BasicException.h"
#include "common/OmbrelianArchive.h"
#include "pray/ChunkStream.h"
#include "pray/StringIntGroup.h"
#include "world/HistoryStore.h"

namespace exported_creature {

// Chunk types; the tag block's type is the exporter's choice.
inline constexpr char kHistoryListType[] = "GLST";
inline constexpr char kCreatureType[] = "CREA";
inline constexpr char kGenomeType[] = "GENE";
inline constexpr char kPhotoType[] = "PHOT";
inline constexpr char kDefaultTagType[] = "EXPC";

// The files and chunks of an exported creature.
inline constexpr char kFileExtension[] = ".creature";
inline constexpr char kHistoryListSuffix[] = ".glist.creature";
inline constexpr char kGenomeSuffix[] = ".genetics";
inline constexpr char kPhotoSuffix[] = ".photo";
inline constexpr char kPhotoFileExtension[] = ".s16";

// The tag block's keys.
inline constexpr char kTagAgeInTicks[] = "Creature Age In Ticks";
inline constexpr char kTagLifeStage[] = "Creature Life Stage";
inline constexpr char kTagRealTime[] = "Exported At Real Time";
inline constexpr char kTagWorldTime[] = "Exported At World Time";
inline constexpr char kTagGender[] = "Gender";
inline constexpr char kTagGenus[] = "Genus";
inline constexpr char kTagPregnancy[] = "Pregnancy Status";
inline constexpr char kTagVariant[] = "Variant";
inline constexpr char kTagName[] = "Creature Name";
inline constexpr char kTagWorldName[] = "Exported From World Name";
inline constexpr char kTagWorldUid[] = "Exported From World UID";
inline constexpr char kTagHeadGallery[] = "Head Gallery";

// What one exported creature file may bring in, each well above what a
// real creature carries (one genome and those of its unborn young; a few
// dozen events over a life, with short texts; a photograph or two per life
// stage). A file beyond any of them is refused before anything is written.
inline constexpr std::int32_t kMostMonikers = 64;
// Events of all its histories together, and the bytes of all their texts.
inline constexpr std::int32_t kMostEvents = 10000;
inline constexpr std::size_t kMostTextBytes = std::size_t{4} << 20;
inline constexpr std::size_t kLongestName = 1024;
inline constexpr std::size_t kLongestUserText = 16384;
// Monikers, photograph names, world names and identifiers.
inline constexpr std::size_t kLongestOtherText = 512;
inline constexpr std::size_t kMostPhotographs = 256;
// A photograph's name, short enough that its file (with a fresh number and
// the extension) fits the file systems' 255 bytes.
inline constexpr std::size_t kLongestPhotoName = 240;
inline constexpr std::size_t kLargestGenome = std::size_t{8} << 20;
inline constexpr std::size_t kLargestPhotograph = std::size_t{16} << 20;

// An exported creature file that cannot be taken, or a creature that cannot
// be written into one; scripts see the text as a run error.
class Exception : public BasicException {
public:
    using BasicException::BasicException;
};

inline std::string HistoryListChunkName(const std::string& moniker) { return moniker + kHistoryListSuffix; }
inline std::string CreatureChunkName(const std::string& moniker) { return moniker + kFileExtension; }
inline std::string GenomeChunkName(const std::string& moniker) { return moniker + kGenomeSuffix; }
inline std::string PhotoChunkName(const std::string& photo) { return photo + kPhotoSuffix; }

// The file's name: the creature's name, "_", the moniker and ".creature",
// with "-", "/", "\", ":" and control bytes made "_" so that the name stays
// a plain file of the directory whatever the player called the creature.
std::string FileName(const std::string& creatureName, const std::string& moniker);

// Four characters: the given type ("EXPC" when empty) repeated and cut.
std::string TagChunkType(const std::string& given);

// Whether a name taken from a file may have an extension appended and name
// a file of a game directory: not empty, and without "/", "\", ":", ".." or
// control bytes.
bool NamesPlainFile(const std::string& stem);

// The photographs that the events of a history name, in event order, each
// once.
std::vector<std::string> PhotographsOf(const CreatureHistory& history);

// The whole history list stream: the count, the monikers, then each
// history in the same order.
std::string WriteHistoryList(const std::vector<std::string>& monikers,
                             const std::vector<const CreatureHistory*>& histories);

// Whether a name taken from a file is a moniker that may name a genome
// file here: the form of a moniker, and a plain file name.
bool IsImportableMoniker(const std::string& text);

// Reads a history list in place from chunk data, which must outlive the
// reader. The constructor reads the count and the monikers; the histories
// follow one at a time, so that a caller may stop after any of them. Throws
// Exception for a count beyond the bounds above or a moniker (of the list
// or of a history) that IsImportableMoniker refuses, and
// OmbrelianArchive::Exception for data that ends early, is damaged or holds
// more events or text than the bounds; the lists grow only as their entries
// are read.
class HistoryListReader {
public:
    HistoryListReader(const void* data, std::size_t size);
    HistoryListReader(const HistoryListReader&) = delete;
    HistoryListReader& operator=(const HistoryListReader&) = delete;

    const std::vector<std::string>& GetMonikers() const { return m_monikers; }
    std::size_t GetReadCount() const { return m_histories.size(); }
    bool AllRead() const { return m_histories.size() == m_monikers.size(); }
    // The next history, which belongs to the moniker of the same position.
    const CreatureHistory& ReadNext();
    // Every history not read yet.
    void ReadAll();
    const std::vector<CreatureHistory>& GetHistories() const { return m_histories; }

private:
    ByteViewStream m_stream;
    OmbrelianArchive m_archive;
    HistoryReadBudget m_budget;
    std::vector<std::string> m_monikers;
    std::vector<CreatureHistory> m_histories;
};

// The agent of a creature chunk, read in place as a copy that refers to no
// other agent and whose body is still to be made (its monikers may still
// change); not registered with the agent manager. Null for a null reference.
// Throws OmbrelianArchive::Exception for data that does not read.
AgentHandle ReadCreatureChunk(const void* data, std::size_t size);

// Refuses (Exception) an agent read from a creature chunk that is no
// creature or whose filled genome slots do not carry the history list's
// monikers: as many of them, and with sameMonikers the very ones in slot
// order. A refused agent is let go of without touching the genome files
// or their bookkeeping.
void CheckCarriedGenomes(AgentHandle& made, const std::vector<std::string>& monikers, bool sameMonikers);

// What the tag block tells of the creature.
struct TagFacts {
    const LifeEvent* exported = nullptr;  // the history's Exported event
    const CreatureHistory* history = nullptr;
    std::string headGallery;
    bool pregnant = false;
};
StringIntGroup MakeTagBlock(const TagFacts& facts);

}  // namespace exported_creature
