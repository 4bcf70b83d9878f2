/*
 * Makes the names, history list bytes and tag values of an exported creature, and reads the
 * history list and the creature back with checks. On the way in, HistoryListReader gives the
 * monikers and then their histories, ReadCreatureChunk makes the agent, and CheckCarriedGenomes
 * holds the agent's genome slots against the monikers. Whatever does not fit ends in an exception,
 * and a refused agent's handle is nulled before the throw.
 */
#include "creature/ExportedCreatureFile.h"

#include <algorithm>
#include <sstream>

#include "agents/Agent.h"
#include "creature/GenomeStore.h"
#include "skiv/MacroScript.h"

namespace exported_creature {

namespace {

constexpr std::size_t kTypeSize = 4;
// The archive mode in which agents other than the one written are null.
constexpr int kOthersAsNull = 1;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;

bool IsControl(char c) {
    // Where char is signed, bytes from 0x80 up would compare as negative and count as controls;
    // the cast keeps accented and UTF-8 letters in names.
    const auto byte = static_cast<unsigned char>(c);
    return byte < kFirstPrintable || byte == kDelete;
}

}  // namespace

std::string FileName(const std::string& creatureName, const std::string& moniker) {
    std::string name = creatureName + "_" + moniker + kFileExtension;
    // Runs over the whole name, moniker included: creature "A:b" with moniker "1-x" gives
    // "A_b_1_x.creature".
    for (char& c : name)
        if (c == '-' || c == '/' || c == '\\' || c == ':' || IsControl(c))
            c = '_';
    return name;
}

std::string TagChunkType(const std::string& given) {
    const std::string type = given.empty() ? std::string(kDefaultTagType) : given;
    std::string repeated;
    // Ends because type is never empty here. "AB" becomes "ABAB", "ABC" grows to "ABCABC" and is
    // cut to "ABCA", and a longer type just loses its tail.
    while (repeated.size() < kTypeSize)
        repeated += type;
    return repeated.substr(0, kTypeSize);
}

bool NamesPlainFile(const std::string& stem) {
    // Two dots in a row are refused anywhere in the name, so "a..b" fails as well as "..".
    if (stem.empty() || stem.find("..") != std::string::npos)
        return false;
    return std::none_of(stem.begin(), stem.end(),
                        [](char c) { return c == '/' || c == '\\' || c == ':' || IsControl(c); });
}

std::vector<std::string> PhotographsOf(const CreatureHistory& history) {
    std::vector<std::string> photos;
    for (const LifeEvent& event : history.events)
        if (!event.photo.empty() && std::find(photos.begin(), photos.end(), event.photo) == photos.end())
            photos.push_back(event.photo);
    return photos;
}

// Both vectors must have the same length and hold no null history: only the number of monikers is
// written, and the reader expects that many histories.
std::string WriteHistoryList(const std::vector<std::string>& monikers,
                             const std::vector<const CreatureHistory*>& histories) {
    std::ostringstream bytes(std::ios::binary);
    {
        // The inner scope ends the archive, already finished, before the bytes are moved out of
        // its stream.
        OmbrelianArchive archive(bytes, OmbrelianArchive::Save);
        archive.WriteInt32(static_cast<std::int32_t>(monikers.size()));
        for (const std::string& moniker : monikers)
            archive.WriteString(moniker);
        for (const CreatureHistory* history : histories)
            WriteCreatureHistory(archive, *history);
        archive.Finish();
    }
    return std::move(bytes).str();
}

bool IsImportableMoniker(const std::string& text) { return GenomeStore::HasMonikerForm(text) && NamesPlainFile(text); }

namespace {

void CheckMoniker(const std::string& moniker, const char* where) {
    if (!IsImportableMoniker(moniker))
        throw Exception(std::string("The creature's history list ") + where + " that is no moniker: \"" + moniker +
                        "\"");
}

}  // namespace

// Members are initialised in the order the class declares them, so m_stream must stay declared
// before m_archive, which reads from it.
HistoryListReader::HistoryListReader(const void* data, std::size_t size)
    : m_stream(data, size),
      m_archive(m_stream, OmbrelianArchive::Load),
      m_budget{kMostEvents, kMostTextBytes, kLongestName, kLongestUserText, kLongestOtherText} {
    std::int32_t count = 0;
    m_archive.ReadInt32(count);
    if (count < 0)
        throw Exception("The creature's history list holds a negative count of monikers");
    // A count of 64 passes and 65 is refused, before the loop reads a single moniker. A count of 0
    // leaves AllRead true from the start.
    if (count > kMostMonikers)
        throw Exception("The creature's history list holds more than " + std::to_string(kMostMonikers) + " monikers");
    for (std::int32_t i = 0; i < count; ++i) {
        std::string moniker;
        m_archive.ReadString(moniker, kLongestOtherText);
        CheckMoniker(moniker, "names a moniker");
        m_monikers.push_back(std::move(moniker));
    }
}

const CreatureHistory& HistoryListReader::ReadNext() {
    if (AllRead())
        throw Exception("The creature's history list has no more histories");
    CreatureHistory history;
    // The same budget goes into each call, so its limits span the whole list instead of starting
    // afresh for each history.
    ReadCreatureHistory(m_archive, history, &m_budget);
    CheckMoniker(history.moniker.str(), "holds a history of a name");
    m_histories.push_back(std::move(history));
    // The reference points into m_histories, which may move its elements when the next history is
    // added, so a caller must be done with it by then or use GetHistories.
    return m_histories.back();
}

void HistoryListReader::ReadAll() {
    while (!AllRead())
        ReadNext();
}

AgentHandle ReadCreatureChunk(const void* data, std::size_t size) {
    ByteViewStream stream(data, size);
    AgentHandle made;
    // The script the creature was running comes with it as an object of
    // the chunk's own, which no scriptorium of this world holds: once the
    // read is over it would belong to no one. It is the other world's code
    // besides, so the creature stops it and it goes.
    MacroScript* carried = nullptr;
    try {
        OmbrelianArchive archive(stream, OmbrelianArchive::Load);
        // Both settings must be in place before the agent is read, since they govern how that read
        // goes.
        archive.SetCloneMode(kOthersAsNull);
        archive.SetDeferBodyRebuild(true);
        ReadAgentHandle(archive, made);
        // A null reference in the chunk reads without error: carried stays null and the null
        // handle is returned.
        if (made.IsValid())
            carried = made.GetAgent().machine.GetScript();
        // Other agents are written as null: one more in the chunk could
        // share the script, and would be no one's either. A failed read
        // lets go of every agent it made.
        if (archive.GetCloneAgentCount() > 1)
            throw Exception("The exported creature file's creature chunk holds agents besides its creature");
        // Inside the try, so an error found only at the end of the data also lets the agent and
        // its script go.
        archive.Finish();
    } catch (...) {
        // The failed read let go of its agents, which stopped their
        // machines; the creature's is stopped here in any case.
        if (made.IsValid())
            made.GetAgent().machine.StopScriptExecuting();
        made = AgentHandle();
        // Still null when the read failed before the script was picked up, and deleting null does
        // nothing.
        delete carried;
        throw;
    }
    if (carried) {
        // The machine must let go of the script before it is deleted, or it would be left running
        // freed memory.
        made.GetAgent().machine.StopScriptExecuting();
        delete carried;
    }
    return made;
}

namespace {

// Takes the handle by reference so that the caller's own is nulled too. The empty genome store
// goes in before DiscardUnread, so the agent holds none of the monikers when it is discarded.
[[noreturn]] void Refuse(AgentHandle& made, const std::string& why) {
    if (made.IsValid()) {
        Agent& agent = made.GetAgent();
        agent.GetGenomeStore() = GenomeStore();
        agent.DiscardUnread();
    }
    made = AgentHandle();
    throw Exception("The exported creature file's creature chunk " + why);
}

}  // namespace

void CheckCarriedGenomes(AgentHandle& made, const std::vector<std::string>& monikers, bool sameMonikers) {
    if (!made.IsCreature())
        Refuse(made, "holds no creature");
    const GenomeStore& genomes = made.GetAgent().GetGenomeStore();
    std::vector<std::string> carried;
    for (int slot = 0; slot < genomes.GetSlotCount(); ++slot) {
        const std::string& moniker = genomes.MonikerAt(slot);
        // Empty slots are passed over, so slots "a", "", "b" are compared as the list "a", "b".
        if (moniker.empty())
            continue;
        // The message is a finished string before Refuse runs, so emptying the genome store there
        // cannot disturb its text.
        if (!IsImportableMoniker(moniker))
            Refuse(made, "carries a genome whose name is no moniker: \"" + moniker + "\"");
        carried.push_back(moniker);
    }
    if (carried.size() != monikers.size())
        Refuse(made, "carries another number of genomes than its history list");
    // The comparison is by position: "b", "a" against a list of "a", "b" is refused although the
    // counts agree. Without sameMonikers only the number has to match.
    if (sameMonikers && carried != monikers)
        Refuse(made, "carries other genomes than its history list");
}

// Both pointers in facts are null by default and are dereferenced at once, so the caller must set
// them first.
StringIntGroup MakeTagBlock(const TagFacts& facts) {
    StringIntGroup tags;
    const LifeEvent& event = *facts.exported;
    const CreatureHistory& history = *facts.history;
    tags.SetInt(kTagWorldTime, event.worldTick);
    tags.SetInt(kTagAgeInTicks, event.ageInTicks);
    tags.SetInt(kTagRealTime, event.realTime);
    tags.SetInt(kTagLifeStage, event.lifeStage);
    tags.SetString(kTagWorldName, event.worldName);
    tags.SetString(kTagWorldUid, event.worldUniqueId);
    tags.SetString(kTagName, history.name);
    tags.SetInt(kTagGender, history.gender);
    // The tag counts genera from 1 while the history counts from 0, so genus 0 is written as 1; a
    // reader of the tag has to take the 1 off again.
    tags.SetInt(kTagGenus, history.genus + 1);
    tags.SetInt(kTagVariant, history.variant);
    tags.SetString(kTagHeadGallery, facts.headGallery);
    tags.SetInt(kTagPregnancy, facts.pregnant ? 1 : 0);
    return tags;
}

}  // namespace exported_creature
