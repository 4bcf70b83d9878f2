/*
 * Keeps the life histories of creatures by moniker, adds and finds their events, works out what
 * has become of a creature and archives it all. AddEvent fills an event from the living creature,
 * the clock and the current world, then may queue a script that is told the event's index.
 * GetMonikerStatus combines the recorded events with the agents present now, and
 * ReconcileImportedHistory relies on that status to decide whether an incoming history may be
 * joined to the stored one. The read functions must take fields in the order the write functions
 * give them; an optional budget limits what a read may bring in.
 */
#include "world/HistoryStore.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <ostream>

#include "agents/AgentManager.h"
#include "agents/EventScriptNumbers.h"
#include "common/AppHost.h"
#include "common/OmbrelianArchive.h"
#include "creature/Creature.h"
#include "creature/LifeFaculty.h"
#include "world/World.h"

namespace {

int SecondsSince1970() {
    using namespace std::chrono;
    return static_cast<int>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

// The events 0 to last of both histories are the same events.
bool SameEventsUpTo(const CreatureHistory& a, const CreatureHistory& b, int last) {
    // Both histories must hold more than last events, since the index is not checked here;
    // ReconcileImportedHistory makes sure of it before calling.
    for (int i = 0; i <= last; ++i)
        if (!(a.events[static_cast<std::size_t>(i)] == b.events[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

// Copies everything but the events, which callers replace or merge in their own way.
void CopyIdentity(CreatureHistory& to, const CreatureHistory& from) {
    to.moniker = from.moniker;
    to.name = from.name;
    to.gender = from.gender;
    to.genus = from.genus;
    to.variant = from.variant;
    to.pointMutationCount = from.pointMutationCount;
    to.crossoverCount = from.crossoverCount;
}

// As the archive writes a std::string.
void WriteMoniker(OmbrelianArchive& archive, const MonikerText& text) {
    const std::string_view view = text.view();
    if (view.size() > 0x7FFFFFFF) {
        archive.WriteString(text.str());
        return;
    }
    // Length and bytes go out straight from the view, without building a std::string. A size that
    // does not fit the int32 length is left to WriteString.
    archive.WriteInt32(static_cast<int32_t>(view.size()));
    archive.WriteBytes(view.data(), view.size());
}

// A text of at most longest bytes (any length without a budget), taken off
// the budget's text bytes.
void ReadText(OmbrelianArchive& archive, std::string& text, HistoryReadBudget* budget, std::size_t longest) {
    if (!budget) {
        archive.ReadString(text);
        return;
    }
    // The tighter limit counts: with longest 100 and 30 text bytes left, the limit is 30. What was
    // read is then taken off, so all texts read under one budget share one allowance.
    archive.ReadString(text, std::min(longest, budget->textBytesLeft));
    budget->textBytesLeft -= text.size();
}

// Reads through a std::string, as ReadText fills one. The 0 passed without a budget is not used as
// a limit.
void ReadMoniker(OmbrelianArchive& archive, MonikerText& text, HistoryReadBudget* budget) {
    std::string read;
    ReadText(archive, read, budget, budget ? budget->longestOtherText : 0);
    text = read;
}

// A negative count is refused here, so the loops that use it can count up from 0.
int32_t ReadCount(OmbrelianArchive& archive, const char* what) {
    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0)
        throw OmbrelianArchive::Exception(std::string("Archive holds a negative count of ") + what);
    return count;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const MonikerText& text) { return stream << text.view(); }

// userText and photo are left out, so an event whose text or photo was changed in one copy still
// matches the other when histories are reconciled.
bool LifeEvent::operator==(const LifeEvent& other) const {
    return type == other.type && worldTick == other.worldTick && ageInTicks == other.ageInTicks &&
           realTime == other.realTime && lifeStage == other.lifeStage && moniker1 == other.moniker1 &&
           moniker2 == other.moniker2 && worldName == other.worldName && worldUniqueId == other.worldUniqueId;
}

void CreatureHistory::AddEvent(const int& type, const std::string& moniker1, const std::string& moniker2,
                               bool runScript) {
    // This is the history's own moniker, not moniker1 or moniker2. A history without one stands
    // for no one and gets no events.
    if (moniker.empty())
        return;
    // The moniker as the agent manager takes it, in a kept string: an event
    // is added at every conception, three times.
    static std::string text;
    text.assign(moniker.view());
    LifeEvent event;
    event.type = type;
    // A creature with the moniker gives its age and stage; otherwise the
    // event keeps -1 for both.
    const auto* creature =
        dynamic_cast<const Creature*>(theAgentManager().FindCreatureByMoniker(text).GetAgentPointer());
    if (creature && creature->HasFaculties()) {
        const LifeFaculty& life = creature->GetLifeFaculty();
        event.ageInTicks = life.GetAgeInTicks();
        event.lifeStage = life.GetStage();
    }
    event.realTime = SecondsSince1970();
    event.moniker1 = moniker1;
    event.moniker2 = moniker2;
    // Without a world the tick, name and identifier keep the values a new LifeEvent has.
    if (World* world = theAppHost().GetWorld()) {
        event.worldTick = static_cast<int>(world->GetWorldTick());
        event.worldName = world->GetWorldNameText();
        event.worldUniqueId = world->GetUniqueIdentifierText();
    }
    // Added before the script is queued, so that GetEventCount() - 1 is this event's index. The
    // vector may move its storage, which ends the use of pointers GetLifeEvent gave earlier.
    events.push_back(std::move(event));
    if (runScript)
        theAgentManager().QueueScript(eventLifeEvent, AgentHandle(), text, GetEventCount() - 1);
}

// An index outside the list gives null. The pointer is good only until the events change.
LifeEvent* CreatureHistory::GetLifeEvent(int index) {
    return index >= 0 && index < GetEventCount() ? &events[static_cast<std::size_t>(index)] : nullptr;
}

// Searches after from, not at it; a negative from starts at the first event. With types 5, 7, 5, a
// search for 5 from 0 gives 2, and from 2 gives -1. Passing each result back in visits all
// matches.
int CreatureHistory::FindLifeEvent(const int& type, int from) const {
    // No event follows the last one: tested before from + 1 is formed.
    if (from >= GetEventCount() - 1)
        return -1;
    for (int i = from < 0 ? 0 : from + 1; i < GetEventCount(); ++i)
        if (events[static_cast<std::size_t>(i)].type == type)
            return i;
    return -1;
}

// Searches before from, not at it; a negative from, or one past the count, starts at the last
// event. With types 5, 7, 5, a search for 5 from -1 gives 2, from 2 gives 0, and from 0 gives -1.
int CreatureHistory::FindLifeEventReverse(const int& type, int from) const {
    const int start = from < 0 || from > GetEventCount() ? GetEventCount() : from;
    for (int i = start - 1; i >= 0; --i)
        if (events[static_cast<std::size_t>(i)].type == type)
            return i;
    return -1;
}

// Makes an entry for a moniker it does not know, so a caller that only wants to ask must use
// HasCreatureHistory.
CreatureHistory& HistoryStore::GetCreatureHistory(const std::string& moniker) {
    if (moniker.empty()) {
        // Callers may have written into it: it stands for no one.
        m_empty = CreatureHistory();
        return m_empty;
    }
    auto it = m_histories.find(moniker);
    if (it == m_histories.end())
        it = m_histories.try_emplace(moniker, moniker).first;
    // An entry can have a key but no moniker of its own, for example when it was archived that
    // way; it takes the key's.
    if (it->second.moniker.empty())
        it->second.moniker = moniker;
    return it->second;
}

bool HistoryStore::HasCreatureHistory(const std::string& moniker) const {
    return !moniker.empty() && m_histories.contains(moniker);
}

// Steps through the monikers in key order. An unknown or empty moniker gives the first and the
// last one gives an empty string, so a walk can start and end with the empty string. If the
// current moniker is wiped during a walk, the next step starts over at the first.
std::string HistoryStore::GetNextMoniker(const std::string& moniker) const {
    if (m_histories.empty())
        return std::string();
    if (!HasCreatureHistory(moniker))
        return m_histories.begin()->first.str();
    auto it = m_histories.upper_bound(moniker);
    return it == m_histories.end() ? std::string() : it->first.str();
}

// The mirror of GetNextMoniker: an unknown or empty moniker gives the last key, and the first key
// gives an empty string.
std::string HistoryStore::GetPreviousMoniker(const std::string& moniker) const {
    if (m_histories.empty())
        return std::string();
    if (!HasCreatureHistory(moniker))
        return m_histories.rbegin()->first.str();
    auto it = m_histories.find(moniker);
    return it == m_histories.begin() ? std::string() : std::prev(it)->first.str();
}

// References GetCreatureHistory gave for this moniker must not be used afterwards. An unknown
// moniker changes nothing.
void HistoryStore::WipeCreatureHistory(const std::string& moniker) {
    const auto it = m_histories.find(moniker);
    if (it != m_histories.end())
        m_histories.erase(it);
}

// The order of the tests is the rule: a creature present now comes first, then a recorded death,
// then an export, then another agent that refers to the moniker.
int HistoryStore::GetMonikerStatus(const std::string& moniker) {
    if (!HasCreatureHistory(moniker))
        return kMonikerUnknown;
    const CreatureHistory& history = m_histories.find(moniker)->second;
    bool exported = false, decided = false, died = false;
    // Going backwards, the first export or import met is the latest and alone decides: Exported
    // then Imported means not exported. A death counts wherever it stands.
    for (auto it = history.events.rbegin(); it != history.events.rend(); ++it) {
        if (!decided && (it->type == kLifeEventExported || it->type == kLifeEventImported)) {
            exported = it->type == kLifeEventExported;
            decided = true;
        }
        if (it->type == kLifeEventDied)
            died = true;
    }
    AgentHandle creature = theAgentManager().FindCreatureByMoniker(moniker);
    if (creature.IsValid()) {
        // A recorded death with the creature still found means its body is still in the world.
        if (died)
            return kMonikerDeadWithBody;
        const auto* made = dynamic_cast<const Creature*>(creature.GetAgentPointer());
        const bool born = made && made->HasFaculties() && made->GetLifeFaculty().IsBorn();
        return born ? kMonikerBorn : kMonikerUnborn;
    }
    // Tested before exported, so a creature with both a death and an export on record counts as
    // dead.
    if (died)
        return kMonikerDeadAndGone;
    if (exported)
        return kMonikerExported;
    if (theAgentManager().FindAgentByMoniker(moniker).IsValid())
        return kMonikerReferenced;
    // An entry without events, such as one GetCreatureHistory has just made, counts as unknown,
    // the same as no entry.
    return history.events.empty() ? kMonikerUnknown : kMonikerUnreferenced;
}

// With apply false it gives the same answer but changes nothing, so a caller can ask first. A
// history is accepted when the moniker is unknown here, or when the creature was exported from
// here and the import continues the stored record.
bool HistoryStore::ReconcileImportedHistory(const std::string& moniker, const CreatureHistory& imported, bool apply) {
    const int status = GetMonikerStatus(moniker);
    if (status == kMonikerUnknown) {
        if (apply) {
            CreatureHistory& stored = GetCreatureHistory(moniker);
            CopyIdentity(stored, imported);
            stored.events = imported.events;
        }
        return true;
    }
    // A creature that is present, dead or otherwise known here is not overwritten by an import.
    if (status != kMonikerExported)
        return false;
    CreatureHistory& stored = GetCreatureHistory(moniker);
    const int last = stored.FindLifeEventReverse(kLifeEventExported, -1);
    // The import must reach at least the stored Exported event: with that event at index 4, it
    // needs 5 events or more. This also keeps SameEventsUpTo within both lists.
    if (last == -1 || imported.GetEventCount() <= last)
        return false;
    // The name and the mutation and crossover counts are not compared, as they may differ;
    // CopyIdentity takes them from the import.
    if (!SameEventsUpTo(stored, imported, last) || imported.moniker != stored.moniker ||
        imported.gender != stored.gender || imported.genus != stored.genus || imported.variant != stored.variant)
        return false;
    if (!apply)
        return true;
    // The imported events after the shared ones go in after the Exported
    // event, before what this world added since; the rest stays in place.
    const auto split = static_cast<std::ptrdiff_t>(last) + 1;
    // (A history reconciled with itself inserts a copy of its own events.)
    const std::pmr::vector<LifeEvent> ownCopy = &imported == &stored ? imported.events : std::pmr::vector<LifeEvent>();
    // A vector's insert must not be given a range from that same vector, so in that case the
    // events come from the copy.
    const std::pmr::vector<LifeEvent>& from = &imported == &stored ? ownCopy : imported.events;
    // With the Exported event at index 4, 6 stored and 8 imported events, split is 5: imported
    // events 5 to 7 go in at 5, the stored event 5 moves to 8, and 9 remain in all.
    stored.events.insert(stored.events.begin() + split, from.begin() + split, from.end());
    CopyIdentity(stored, imported);
    return true;
}

// ReadLifeEvent depends on this order; a field added or moved here must be added or moved there
// too.
void WriteLifeEvent(OmbrelianArchive& archive, const LifeEvent& event) {
    archive.WriteInt32(static_cast<int32_t>(event.type));
    archive.WriteInt32(static_cast<int32_t>(event.worldTick));
    archive.WriteInt32(static_cast<int32_t>(event.ageInTicks));
    archive.WriteInt32(static_cast<int32_t>(event.realTime));
    archive.WriteInt32(static_cast<int32_t>(event.lifeStage));
    WriteMoniker(archive, event.moniker1);
    WriteMoniker(archive, event.moniker2);
    archive.WriteString(event.userText);
    archive.WriteString(event.photo);
    archive.WriteString(event.worldName.str());
    archive.WriteString(event.worldUniqueId.str());
}

// Numbers pass through an int32_t because that is what the archive reads. Without a budget the
// text limits are 0 and ReadText ignores them.
void ReadLifeEvent(OmbrelianArchive& archive, LifeEvent& event, HistoryReadBudget* budget) {
    int32_t value = 0;
    archive.ReadInt32(value);
    event.type = value;
    archive.ReadInt32(value);
    event.worldTick = value;
    archive.ReadInt32(value);
    event.ageInTicks = value;
    archive.ReadInt32(value);
    event.realTime = value;
    archive.ReadInt32(value);
    event.lifeStage = value;
    ReadMoniker(archive, event.moniker1, budget);
    ReadMoniker(archive, event.moniker2, budget);
    const std::size_t other = budget ? budget->longestOtherText : 0;
    ReadText(archive, event.userText, budget, budget ? budget->longestUserText : 0);
    ReadText(archive, event.photo, budget, other);
    std::string text;
    ReadText(archive, text, budget, other);
    event.worldName = text;
    ReadText(archive, text, budget, other);
    event.worldUniqueId = text;
}

// The two genetic counts follow the events, so a reader must get through all events to reach them.
void WriteCreatureHistory(OmbrelianArchive& archive, const CreatureHistory& history) {
    WriteMoniker(archive, history.moniker);
    archive.WriteString(history.name);
    archive.WriteInt32(static_cast<int32_t>(history.gender));
    archive.WriteInt32(static_cast<int32_t>(history.genus));
    archive.WriteInt32(static_cast<int32_t>(history.variant));
    archive.WriteInt32(static_cast<int32_t>(history.events.size()));
    for (const LifeEvent& event : history.events)
        WriteLifeEvent(archive, event);
    archive.WriteInt32(static_cast<int32_t>(history.pointMutationCount));
    archive.WriteInt32(static_cast<int32_t>(history.crossoverCount));
}

// May throw partway, leaving the history partly filled; ReadHistoryStore therefore reads into a
// local one.
void ReadCreatureHistory(OmbrelianArchive& archive, CreatureHistory& history, HistoryReadBudget* budget) {
    ReadMoniker(archive, history.moniker, budget);
    ReadText(archive, history.name, budget, budget ? budget->longestName : 0);
    int32_t value = 0;
    archive.ReadInt32(value);
    history.gender = value;
    archive.ReadInt32(value);
    history.genus = value;
    archive.ReadInt32(value);
    history.variant = value;
    // Each event is read before room is made for the next, so a count the
    // data does not hold ends the read instead of sizing an allocation.
    const int32_t count = ReadCount(archive, "life events");
    if (budget) {
        // The whole count is charged before an event is read. With 100 events left, a history of
        // 60 leaves 40, and a following one of 50 is refused.
        if (count > budget->eventsLeft)
            throw OmbrelianArchive::Exception("Archive holds more life events than a history may bring");
        budget->eventsLeft -= count;
    }
    history.events.clear();
    for (int32_t i = 0; i < count; ++i)
        ReadLifeEvent(archive, history.events.emplace_back(), budget);
    archive.ReadInt32(value);
    history.pointMutationCount = value;
    archive.ReadInt32(value);
    history.crossoverCount = value;
}

// The moniker goes out twice, once as the key and once inside the history, and ReadHistoryStore
// reads both.
void WriteHistoryStore(OmbrelianArchive& archive, const HistoryStore& store) {
    archive.WriteInt32(static_cast<int32_t>(store.m_histories.size()));
    for (const auto& [key, history] : store.m_histories) {
        WriteMoniker(archive, key);
        WriteCreatureHistory(archive, history);
    }
}

// The store is not cleared first: entries read are laid over those it holds, and a key that occurs
// again takes the later history. If a read throws, the entries already stored stay.
void ReadHistoryStore(OmbrelianArchive& archive, HistoryStore& store) {
    const int32_t count = ReadCount(archive, "life histories");
    for (int32_t i = 0; i < count; ++i) {
        std::string key;
        archive.ReadString(key);
        CreatureHistory read;
        // Read even when the key is empty, since the archive must move past this history to reach
        // the next key.
        ReadCreatureHistory(archive, read);
        // The empty moniker stands for no one and is never kept.
        if (key.empty())
            continue;
        // Touched only once the history has been read whole, so a failed read does not leave a
        // half-filled entry.
        CreatureHistory& entry = store.m_histories[MonikerText(key)];
        CopyIdentity(entry, read);
        entry.events = std::move(read.events);
    }
}
