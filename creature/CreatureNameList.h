#pragma once
// The names of the world's creatures, by their position in its creature
// list, as a hearer looks up a phrase that is not among its own words. One
// list serves every hearer: it is brought up to date only when a creature
// comes or goes, a name changes or the default name does, instead of every
// hearer listing every creature's name for each sentence it hears.
//
// The list holds what the linguistic faculties tell it; the faculties keep
// it up to date (LinguisticFaculty::NamesOfCreatures).
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Agent;
class LinguisticFaculty;

class CreatureNameList {
public:
    // Emptied, for a world of count creatures none of which is listed yet.
    void Reset(std::size_t count);
    std::size_t Size() const { return m_entries.size(); }
    // What position holds: the creature, its faculty (null for none) and,
    // when listed, its name's spoken form and word.
    void Set(std::size_t position, const Agent* creature, const LinguisticFaculty* faculty, bool listed,
             std::string_view spoken, std::string_view word);
    const Agent* CreatureAt(std::size_t position) const { return m_entries[position].creature; }
    const LinguisticFaculty* FacultyAt(std::size_t position) const { return m_entries[position].faculty; }

    // The first position, by the list's order, of a listed creature other
    // than self whose spoken form or word is phrase.
    bool Find(std::string_view phrase, const Agent* self, int& position) const;
    // No listed name is longer than this (0 when none is listed).
    std::size_t Longest() const { return m_lengths.empty() ? 0 : m_lengths.rbegin()->first; }

private:
    struct Entry {
        const Agent* creature = nullptr;
        const LinguisticFaculty* faculty = nullptr;
        bool listed = false;
        std::string spoken;
        std::string word;
    };
    struct FormHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view form) const { return std::hash<std::string_view>{}(form); }
    };
    // Whether form (the entry's spoken form or its word) goes into the
    // index under its own key.
    static bool IsForm(const Entry& entry, const std::string& form);
    void Unlist(std::size_t position);
    void List(std::size_t position);

    std::vector<Entry> m_entries;
    // Each form of a listed name, with the positions that have it, ascending.
    std::unordered_map<std::string, std::vector<std::size_t>, FormHash, std::equal_to<>> m_byForm;
    // The listed names by the length of their longer form, counted.
    std::map<std::size_t, int> m_lengths;
};
