#pragma once
// Stand-in: lacks archiving, names, user texts and photos, the creature's age
// and life stage in events (always -1), the world's unique identifier,
// moniker status, wiping, and the life-event script 127 (runScript does
// nothing yet). It keeps histories by moniker with their events and counts.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One event of a creature's life.
struct LifeEvent {
    int type = 0;
    std::uint32_t worldTick = 0;
    int ageInTicks = -1;
    std::int64_t realTime = 0;  // seconds since 1970
    int lifeStage = -1;
    std::string moniker1;
    std::string moniker2;
    std::string worldName;
};

class CreatureHistory {
public:
    CreatureHistory() = default;
    explicit CreatureHistory(std::string moniker) : moniker(std::move(moniker)) {}

    // Appends an event stamped with the world's time, when the history has a
    // moniker; the shared empty history records nothing.
    void AddEvent(const int& type, const std::string& moniker1, const std::string& moniker2, bool runScript);
    // Null out of range.
    LifeEvent* GetLifeEvent(int index);
    int GetEventCount() const { return static_cast<int>(events.size()); }
    // Upward from from + 1 (0 when from is negative); -1 when none.
    int FindLifeEvent(const int& type, int from) const;
    // Downward from from - 1 (the last when from is negative or too large).
    int FindLifeEventReverse(const int& type, int from) const;

    std::string moniker;
    std::string name;
    int gender = -1;
    int genus = -1;
    int variant = -1;
    int pointMutationCount = -1;
    int crossoverCount = -1;
    std::vector<LifeEvent> events;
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

private:
    std::map<std::string, CreatureHistory> m_histories;
    CreatureHistory m_empty;
};
