#include "agents/ClassifierOrder.h"

#include <algorithm>

#include "agents/Agent.h"

const std::vector<ClassifierOrder::Entry>& ClassifierOrder::Current(const Index& index) {
    if (myChanged) {
        myEntries.clear();
        myEntries.reserve(index.size());
        for (const auto& [key, handle] : index)
            myEntries.push_back(Entry{&key, &handle, handle.GetAgentPointer()});
        myChanged = false;
    }
    return myEntries;
}

std::size_t ClassifierOrder::LowerBound(const Classifier& key) const {
    const auto at = std::lower_bound(myEntries.begin(), myEntries.end(), key,
                                     [](const Entry& entry, const Classifier& wanted) { return *entry.key < wanted; });
    return static_cast<std::size_t>(at - myEntries.begin());
}

std::size_t ClassifierOrder::UpperBound(const Classifier& key) const {
    const auto at = std::upper_bound(myEntries.begin(), myEntries.end(), key,
                                     [](const Classifier& wanted, const Entry& entry) { return wanted < *entry.key; });
    return static_cast<std::size_t>(at - myEntries.begin());
}

std::span<const ClassifierOrder::Entry> ClassifierOrder::Between(const Index& index, const Classifier& from,
                                                                 const Classifier* before) {
    const std::vector<Entry>& entries = Current(index);
    const std::size_t first = LowerBound(from);
    const std::size_t end = before ? std::max(first, LowerBound(*before)) : entries.size();
    return std::span<const Entry>(entries).subspan(first, end - first);
}

std::span<const ClassifierOrder::Entry> ClassifierOrder::Through(const Index& index, const Classifier& from,
                                                                 const Classifier& last) {
    const std::vector<Entry>& entries = Current(index);
    const std::size_t first = LowerBound(from);
    const std::size_t end = std::max(first, UpperBound(last));
    return std::span<const Entry>(entries).subspan(first, end - first);
}
