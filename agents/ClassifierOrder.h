#pragma once
// The agent manager's classifier index laid out flat: every indexed agent
// in the index's own order (by classifier, then by when it was indexed).
// The searches walk this array rather than the tree, whose nodes lie all
// over memory, and read each agent without taking a count on it. The array
// is built again on the first search after the index changed.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "agentvalues/Classifier.h"

class ClassifierOrder {
public:
    using Index = std::multimap<Classifier, AgentHandle>;

    struct Entry {
        const Classifier* key;
        // The index's own handle, which lives as long as the entry.
        const AgentHandle* handle;
        Agent* agent;
    };

    // Called whenever an entry enters or leaves the index.
    void MarkChanged() { m_changed = true; }

    // Every entry, and the number of the array's build they are of.
    std::span<const Entry> All(const Index& index) { return Current(index); }
    std::uint64_t Generation() const { return m_generation; }

    // The entries whose classifier is at least from, up to (not including)
    // the first at least before, or to the end when before is null.
    std::span<const Entry> Between(const Index& index, const Classifier& from, const Classifier* before);
    // The entries whose classifier is at least from and not above last.
    std::span<const Entry> Through(const Index& index, const Classifier& from, const Classifier& last);

private:
    const std::vector<Entry>& Current(const Index& index);
    std::size_t LowerBound(const Classifier& key) const;
    std::size_t UpperBound(const Classifier& key) const;

    std::vector<Entry> m_entries;
    bool m_changed = true;
    std::uint64_t m_generation = 0;
};
