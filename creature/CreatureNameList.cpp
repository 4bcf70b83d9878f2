/*
 * Finds which creature a phrase names through a hash index from name forms to positions, kept in
 * step with the entries. After Reset sizes the list, Set is the one way an entry changes. Lengths
 * are counted beside the index, so the longest listed name is known without a scan.
 */
#include "creature/CreatureNameList.h"

#include <algorithm>

// Tells word from spoken by address, so form must be the entry's own member, not a copy. When both
// are "Ann", only spoken is indexed.
bool CreatureNameList::IsForm(const Entry& entry, const std::string& form) {
    // An empty form names nobody; a word the same as its spoken form is
    // one form.
    return !form.empty() && !(&form == &entry.word && entry.word == entry.spoken);
}

void CreatureNameList::Reset(std::size_t count) {
    m_entries.assign(count, Entry{});
    m_byForm.clear();
    m_lengths.clear();
}

void CreatureNameList::Set(std::size_t position, const Agent* creature, const LinguisticFaculty* faculty, bool listed,
                           std::string_view spoken, std::string_view word) {
    Entry& entry = m_entries[position];
    entry.creature = creature;
    entry.faculty = faculty;
    if (entry.listed == listed && (!listed || (entry.spoken == spoken && entry.word == word)))
        return;
    // Must come before the assignments below, as Unlist finds the index keys by the old strings.
    Unlist(position);
    entry.listed = listed;
    if (!listed)
        return;
    entry.spoken.assign(spoken);
    entry.word.assign(word);
    List(position);
}

void CreatureNameList::Unlist(std::size_t position) {
    Entry& entry = m_entries[position];
    if (!entry.listed)
        return;
    for (const std::string* form : {&entry.spoken, &entry.word}) {
        if (!IsForm(entry, *form))
            continue;
        const auto found = m_byForm.find(*form);
        std::vector<std::size_t>& positions = found->second;
        positions.erase(std::lower_bound(positions.begin(), positions.end(), position));
        if (positions.empty())
            m_byForm.erase(found);
    }
    const std::size_t length = std::max(entry.spoken.size(), entry.word.size());
    // A length with no names left is erased, so that the last key stays the longest listed length.
    if (--m_lengths[length] == 0)
        m_lengths.erase(length);
    entry.listed = false;
}

void CreatureNameList::List(std::size_t position) {
    const Entry& entry = m_entries[position];
    for (const std::string* form : {&entry.spoken, &entry.word}) {
        if (!IsForm(entry, *form))
            continue;
        std::vector<std::size_t>& positions = m_byForm[*form];
        positions.insert(std::lower_bound(positions.begin(), positions.end(), position), position);
    }
    ++m_lengths[std::max(entry.spoken.size(), entry.word.size())];
}

bool CreatureNameList::Find(std::string_view phrase, const Agent* self, int& position) const {
    const auto found = m_byForm.find(phrase);
    if (found == m_byForm.end())
        return false;
    // Positions ascend, so the first that is not self is the lowest: with {2, 5}, the creature at
    // 2 gets 5. On false, position is left untouched.
    for (const std::size_t at : found->second) {
        if (m_entries[at].creature != self) {
            position = static_cast<int>(at);
            return true;
        }
    }
    return false;
}
