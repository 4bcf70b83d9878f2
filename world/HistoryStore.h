#pragma once
// The life histories of the world's creatures, kept by genome moniker: who
// they are and the events of their lives, stamped with the world's time and
// place. They outlive the creatures, travel with exports and are saved with
// the world.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class OmbrelianArchive;

// One event of a creature's life; the fields are in archive order.
struct LifeEvent {
    int type = 0;
    int worldTick = 0;
    int ageInTicks = -1;  // -1 when no creature had the moniker
    int realTime = 0;     // seconds since 1970
    int lifeStage = -1;
    std::string moniker1;
    std::string moniker2;
    std::string userText;
    std::string photo;
    std::string worldName;
    std::string worldUniqueId;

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
    // The script run on every agent for each new event added with runScript.
    static constexpr int kLifeEventScript = 127;

    CreatureHistory() = default;
    explicit CreatureHistory(std::string moniker) : moniker(std::move(moniker)) {}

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

    std::string moniker;
    std::string name;
    int gender = -1;
    int genus = -1;  // 0-based
    int variant = -1;
    std::vector<LifeEvent> events;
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

    std::map<std::string, CreatureHistory> m_histories;
    CreatureHistory m_empty;
};

// Archive forms; the readers refuse negative counts.
void WriteLifeEvent(OmbrelianArchive& archive, const LifeEvent& event);
void ReadLifeEvent(OmbrelianArchive& archive, LifeEvent& event);
void WriteCreatureHistory(OmbrelianArchive& archive, const CreatureHistory& history);
void ReadCreatureHistory(OmbrelianArchive& archive, CreatureHistory& history);
void WriteHistoryStore(OmbrelianArchive& archive, const HistoryStore& store);
void ReadHistoryStore(OmbrelianArchive& archive, HistoryStore& store);
