#include "world/HistoryStore.h"

#include "app/App.h"
#include "world/World.h"

#include <chrono>
#include <iterator>

void CreatureHistory::AddEvent(const int& type, const std::string& moniker1, const std::string& moniker2,
                               bool runScript) {
    if (moniker.empty())
        return;
    LifeEvent event;
    event.type = type;
    event.moniker1 = moniker1;
    event.moniker2 = moniker2;
    event.realTime =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (World* world = theApp().GetWorld()) {
        event.worldTick = world->GetWorldTick();
        event.worldName = world->GetWorldName();
    }
    events.push_back(std::move(event));
}

LifeEvent* CreatureHistory::GetLifeEvent(int index) {
    return index >= 0 && index < GetEventCount() ? &events[static_cast<std::size_t>(index)] : nullptr;
}

int CreatureHistory::FindLifeEvent(const int& type, int from) const {
    for (int i = from < 0 ? 0 : from + 1; i < GetEventCount(); ++i)
        if (events[static_cast<std::size_t>(i)].type == type)
            return i;
    return -1;
}

int CreatureHistory::FindLifeEventReverse(const int& type, int from) const {
    const int start = from < 0 || from > GetEventCount() ? GetEventCount() - 1 : from - 1;
    for (int i = start; i >= 0; --i)
        if (events[static_cast<std::size_t>(i)].type == type)
            return i;
    return -1;
}

CreatureHistory& HistoryStore::GetCreatureHistory(const std::string& moniker) {
    if (moniker.empty()) {
        m_empty = CreatureHistory();
        return m_empty;
    }
    auto [it, made] = m_histories.try_emplace(moniker, moniker);
    return it->second;
}

bool HistoryStore::HasCreatureHistory(const std::string& moniker) const {
    return !moniker.empty() && m_histories.count(moniker) != 0;
}

std::string HistoryStore::GetNextMoniker(const std::string& moniker) const {
    if (m_histories.empty())
        return std::string();
    if (!HasCreatureHistory(moniker))
        return m_histories.begin()->first;
    auto it = m_histories.upper_bound(moniker);
    return it == m_histories.end() ? std::string() : it->first;
}

std::string HistoryStore::GetPreviousMoniker(const std::string& moniker) const {
    if (m_histories.empty())
        return std::string();
    if (!HasCreatureHistory(moniker))
        return m_histories.rbegin()->first;
    auto it = m_histories.find(moniker);
    return it == m_histories.begin() ? std::string() : std::prev(it)->first;
}
