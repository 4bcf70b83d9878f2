#pragma once
// The life histories of the world's creatures, kept by genome moniker: who
// they are and the events of their lives, stamped with the world's time and
// place. They outlive the creatures, travel with exports and are saved with
// the world.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "common/SharedText.h"

class OmbrelianArchive;

// A moniker as the histories hold it: a value that keeps a moniker of the
// usual length (about 32 characters) in itself, so that the events of a
// conception and the new creature's history take no allocation for the
// monikers they name. A longer text (one brought in from elsewhere) is kept
// on the heap.
class MonikerText {
public:
    static constexpr std::size_t kInline = 46;

    MonikerText() = default;
    MonikerText(std::string_view text) { assign(text); }
    MonikerText(const std::string& text) { assign(text); }
    MonikerText(const char* text) { assign(text); }
    MonikerText& operator=(std::string_view text) { return assign(text); }
    MonikerText& operator=(const std::string& text) { return assign(text); }
    MonikerText& operator=(const char* text) { return assign(text); }

    MonikerText& assign(std::string_view text) {
        if (text.size() <= kInline) {
            text.copy(m_inline, text.size());
            m_size = static_cast<std::uint8_t>(text.size());
            m_long.clear();
        } else {
            m_long.assign(text);
            m_size = kLong;
        }
        return *this;
    }

    std::string_view view() const {
        return m_size == kLong ? std::string_view(m_long) : std::string_view(m_inline, m_size);
    }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool empty() const { return m_size == 0 || (m_size == kLong && m_long.empty()); }
    std::size_t size() const { return view().size(); }

    bool operator==(const MonikerText& other) const { return view() == other.view(); }
    bool operator==(std::string_view other) const { return view() == other; }
    bool operator==(const std::string& other) const { return view() == std::string_view(other); }
    bool operator==(const char* other) const { return view() == std::string_view(other); }

private:
    static constexpr std::uint8_t kLong = 0xFF;

    char m_inline[kInline]{};
    std::uint8_t m_size = 0;  // kLong: the text is m_long
    std::string m_long;
};

std::ostream& operator<<(std::ostream& stream, const MonikerText& text);

// One event of a creature's life; the fields are in archive order.
struct LifeEvent {
    int type = 0;
    int worldTick = 0;
    int ageInTicks = -1;  // -1 when no creature had the moniker
    int realTime = 0;     // seconds since 1970
    int lifeStage = -1;
    MonikerText moniker1;
    MonikerText moniker2;
    std::string userText;
    std::string photo;
    // Shared with the world's own copies: long identifiers cost no
    // allocation per event.
    SharedText worldName;
    SharedText worldUniqueId;

    // The user text and the photo are the player's, not the event's, so
    // they are not compared.
    bool operator==(const LifeEvent& other) const;
};

// The engine's event types; content adds its own from kFirstCustomEvent.
enum LifeEventType {
    kLifeEventConceived = 0,
    kLifeEventSpliced = 1,
    kLifeEventEngineered = 2,
    kLifeEventBorn = 3,
    kLifeEventAged = 4,
    kLifeEventExported = 5,
    kLifeEventImported = 6,
    kLifeEventDied = 7,
    kLifeEventBecamePregnant = 8,
    kLifeEventImpregnated = 9,
    kLifeEventChildBorn = 10,
    kLifeEventLaidByMother = 11,
    kLifeEventLaidAnEgg = 12,
    kLifeEventPhotographed = 13,
    kLifeEventCloned = 14,
    kLifeEventCloneSource = 15,
    kFirstCustomEvent = 100,
};

// What has become of a moniker (HIST WIPE, OOWW, import).
enum MonikerStatus {
    kMonikerUnknown = 0,
    kMonikerReferenced = 1,
    kMonikerUnborn = 2,
    kMonikerBorn = 3,
    kMonikerExported = 4,
    kMonikerDeadWithBody = 5,
    kMonikerDeadAndGone = 6,
    kMonikerUnreferenced = 7,
};

class CreatureHistory {
public:
    // The store's histories keep their events in the store's pool, so that a
    // new creature's first events take room the pool holds. A history made
    // or copied elsewhere keeps them on the heap.
    using allocator_type = std::pmr::polymorphic_allocator<LifeEvent>;

    CreatureHistory() = default;
    explicit CreatureHistory(const allocator_type& allocator) : events(allocator) {}
    explicit CreatureHistory(std::string_view moniker, const allocator_type& allocator = {})
        : moniker(moniker), events(allocator) {}
    CreatureHistory(const CreatureHistory&) = default;
    CreatureHistory(CreatureHistory&&) = default;
    CreatureHistory& operator=(const CreatureHistory&) = default;
    CreatureHistory& operator=(CreatureHistory&&) = default;

    // Appends an event stamped with the world's time and place, when the
    // history has a moniker; the shared empty history records nothing.
    // runScript queues script 127 with the moniker and the event's index.
    void AddEvent(const int& type, const std::string& moniker1, const std::string& moniker2, bool runScript);
    // Null out of range.
    LifeEvent* GetLifeEvent(int index);
    int GetEventCount() const { return static_cast<int>(events.size()); }
    // Upward from from + 1 (0 when from is negative); -1 when none.
    int FindLifeEvent(const int& type, int from) const;
    // Downward from from - 1 (from the last when from is -1, any negative or
    // beyond the count); -1 when none.
    int FindLifeEventReverse(const int& type, int from) const;

    MonikerText moniker;
    std::string name;
    int gender = -1;
    int genus = -1;  // 0-based
    int variant = -1;
    std::pmr::vector<LifeEvent> events;
    int pointMutationCount = -1;
    int crossoverCount = -1;
};

class HistoryStore {
public:
    // Finds or makes the moniker's history; the empty moniker gives a shared
    // empty history that records nothing.
    CreatureHistory& GetCreatureHistory(const std::string& moniker);
    bool HasCreatureHistory(const std::string& moniker) const;
    // In moniker order: the first (last) for an empty or unknown moniker,
    // empty after the last (before the first).
    std::string GetNextMoniker(const std::string& moniker) const;
    std::string GetPreviousMoniker(const std::string& moniker) const;
    void WipeCreatureHistory(const std::string& moniker);
    // A MonikerStatus.
    int GetMonikerStatus(const std::string& moniker);
    // Whether a history brought in with an imported creature fits this
    // store: an unknown moniker, or one exported from here whose history
    // the import continues. With apply, the store takes it in.
    bool ReconcileImportedHistory(const std::string& moniker, const CreatureHistory& imported, bool apply);

    std::size_t GetHistoryCount() const { return m_histories.size(); }

private:
    friend void WriteHistoryStore(OmbrelianArchive& archive, const HistoryStore& store);
    friend void ReadHistoryStore(OmbrelianArchive& archive, HistoryStore& store);

    // Monikers in the order of std::string's, looked up by any text.
    struct MonikerOrder {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a < b; }
    };

    // The entries come from a pool of their own: a creature's new history
    // takes room the pool holds. Declared before the map: it outlives the
    // entries it hands out.
    std::pmr::unsynchronized_pool_resource m_entries;
    std::pmr::map<MonikerText, CreatureHistory, MonikerOrder> m_histories{&m_entries};
    CreatureHistory m_empty;
};

// What histories read from a file made elsewhere may hold, taken down as
// they are read: events and text bytes left for all the histories of one
// file together, and the longest each text may be. A read beyond any of
// them is refused before it makes room for what it refuses.
struct HistoryReadBudget {
    std::int32_t eventsLeft = 0;
    std::size_t textBytesLeft = 0;
    std::size_t longestName = 0;       // the creature's name
    std::size_t longestUserText = 0;   // an event's user text
    std::size_t longestOtherText = 0;  // monikers, photo, world name and id
};

// Archive forms; the readers refuse negative counts, and with a budget
// anything beyond it (OmbrelianArchive::Exception).
void WriteLifeEvent(OmbrelianArchive& archive, const LifeEvent& event);
void ReadLifeEvent(OmbrelianArchive& archive, LifeEvent& event, HistoryReadBudget* budget = nullptr);
void WriteCreatureHistory(OmbrelianArchive& archive, const CreatureHistory& history);
void ReadCreatureHistory(OmbrelianArchive& archive, CreatureHistory& history, HistoryReadBudget* budget = nullptr);
void WriteHistoryStore(OmbrelianArchive& archive, const HistoryStore& store);
void ReadHistoryStore(OmbrelianArchive& archive, HistoryStore& store);
