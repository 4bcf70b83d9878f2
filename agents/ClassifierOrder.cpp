/*
 * Keeps a flat, sorted copy of the classifier index and answers range queries as spans over it. A
 * query first brings the copy up to date through Current, then finds its two ends by binary
 * search. A returned span points into the shared array, so it must not be used after a later
 * rebuild.
 */
#include "agents/ClassifierOrder.h"

#include <algorithm>

#include "agents/Agent.h"

const std::vector<ClassifierOrder::Entry>& ClassifierOrder::Current(const Index& index) {
    // Only the flag triggers a rebuild; a different index passed in would not be noticed. Entries
    // point into the map's nodes, so a removal without MarkChanged would leave them dangling.
    if (m_changed) {
        m_entries.clear();
        m_entries.reserve(index.size());
        for (const auto& [key, handle] : index)
            m_entries.push_back(Entry{&key, &handle, handle.GetAgentPointer()});
        m_changed = false;
        ++m_generation;
    }
    return m_entries;
}

std::size_t ClassifierOrder::LowerBound(const Classifier& key) const {
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const Entry& entry, const Classifier& wanted) { return *entry.key < wanted; });
    return static_cast<std::size_t>(at - m_entries.begin());
}

std::size_t ClassifierOrder::UpperBound(const Classifier& key) const {
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const Classifier& wanted, const Entry& entry) { return wanted < *entry.key; });
    return static_cast<std::size_t>(at - m_entries.begin());
}

std::span<const ClassifierOrder::Entry> ClassifierOrder::Between(const Index& index, const Classifier& from,
                                                                 const Classifier* before) {
    const std::vector<Entry>& entries = Current(index);
    const std::size_t first = LowerBound(from);
    // If before sorts ahead of from, the end is raised to first and the span is empty instead of
    // having a negative length.
    const std::size_t end = before ? std::max(first, LowerBound(*before)) : entries.size();
    return std::span<const Entry>(entries).subspan(first, end - first);
}

std::span<const ClassifierOrder::Entry> ClassifierOrder::Through(const Index& index, const Classifier& from,
                                                                 const Classifier& last) {
    const std::vector<Entry>& entries = Current(index);
    const std::size_t first = LowerBound(from);
    // The upper bound takes in the agents whose classifier equals last, which Between would leave
    // out.
    const std::size_t end = std::max(first, UpperBound(last));
    return std::span<const Entry>(entries).subspan(first, end - first);
}
