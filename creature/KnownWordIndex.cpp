/*
 * Turns a vocabulary's phrases into a hash table with linear probing and looks phrases up in it.
 * The builder appends text to one string, a record to the phrase list and a numbered reference to
 * a slot; a lookup walks the slots the same way. Share compares the finished table with those
 * still held elsewhere and hands out an equal one if it finds it.
 */
#include "creature/KnownWordIndex.h"

#include <algorithm>
#include <cstring>

namespace {

// Must be a power of two: positions wrap with size - 1 as a mask, and doubling keeps that form.
constexpr size_t kFirstSlotCount = 16;

// The tables in use, for sharing; expired ones are dropped as they are met.
std::vector<std::weak_ptr<const KnownWordIndex>>& TablesInUse() {
    static std::vector<std::weak_ptr<const KnownWordIndex>> tables;
    return tables;
}

std::uint64_t Mix(std::uint64_t seed, std::uint64_t value) {
    return (seed ^ value) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
}

}  // namespace

std::uint32_t KnownWordIndex::Hash(std::string_view phrase) {
    std::uint32_t hash = 2166136261u;
    for (const char c : phrase)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// The walk ends at an equal phrase or an empty slot, so there must be a free slot. Add grows the
// table beforehand, and Find turns back while no phrase is stored.
const KnownWordIndex::Slot& KnownWordIndex::SlotFor(std::string_view phrase, std::uint32_t hash) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.phrase == 0)
            return slot;
        if (slot.hash == hash && TextOf(m_phrases[slot.phrase - 1]) == phrase)
            return slot;
    }
}

bool KnownWordIndex::Find(std::string_view phrase, Match& match) const {
    if (m_phrases.empty())
        return false;
    const Slot& slot = SlotFor(phrase, Hash(phrase));
    if (slot.phrase == 0)
        return false;
    const Phrase& found = m_phrases[slot.phrase - 1];
    match = Match{found.category, found.index, found.spoken};
    return true;
}

void KnownWordIndex::Grow() {
    std::vector<Slot> slots(std::max(kFirstSlotCount, m_slots.size() * 2));
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.phrase == 0)
            continue;
        size_t at = slot.hash & mask;
        while (slots[at].phrase != 0)
            at = (at + 1) & mask;
        slots[at] = slot;
    }
    m_slots = std::move(slots);
}

// Slots are left out of the comparison: a reused builder keeps its larger slot array, so equal
// contents can lie in different layouts.
bool KnownWordIndex::SameAs(const KnownWordIndex& other) const {
    return m_contentHash == other.m_contentHash && m_text == other.m_text && m_phrases == other.m_phrases;
}

void KnownWordIndex::Builder::Add(std::string_view phrase, int category, int index, bool spoken) {
    KnownWordIndex& table = *m_index;
    if (phrase.empty())
        return;
    // Counts the phrase to come: 16 slots take 8 phrases, and the ninth gives 18 > 16 and doubles
    // them. This must precede SlotFor, because Grow replaces the slots its reference points into.
    if ((table.m_phrases.size() + 1) * 2 > table.m_slots.size())
        table.Grow();
    const std::uint32_t hash = Hash(phrase);
    Slot& slot = const_cast<Slot&>(table.SlotFor(phrase, hash));
    if (slot.phrase != 0)
        return;
    table.m_phrases.push_back(Phrase{static_cast<std::uint32_t>(table.m_text.size()),
                                     static_cast<std::uint32_t>(phrase.size()), category, index, spoken});
    table.m_text += phrase;
    slot = Slot{hash, static_cast<std::uint32_t>(table.m_phrases.size())};
    table.m_longest = std::max(table.m_longest, phrase.size());
    table.m_contentHash = Mix(Mix(Mix(Mix(table.m_contentHash, hash), static_cast<std::uint32_t>(category)),
                                  static_cast<std::uint32_t>(index)),
                              spoken ? 1 : 0);
}

std::shared_ptr<const KnownWordIndex> KnownWordIndex::Builder::Share() {
    std::unique_ptr<KnownWordIndex> made = std::move(m_index);
    auto& tables = TablesInUse();
    for (size_t i = 0; i < tables.size();) {
        std::shared_ptr<const KnownWordIndex> table = tables[i].lock();
        if (!table) {
            // The last entry fills the gap and i stays, so the moved entry is examined next.
            tables[i] = std::move(tables.back());
            tables.pop_back();
            continue;
        }
        if (table->SameAs(*made)) {
            // The new table's room serves the next build.
            made->m_text.clear();
            made->m_phrases.clear();
            // The slots must be emptied along with the phrases, or their positions would point
            // into an empty list.
            std::fill(made->m_slots.begin(), made->m_slots.end(), Slot{});
            made->m_contentHash = 0;
            made->m_longest = 0;
            m_index = std::move(made);
            return table;
        }
        ++i;
    }
    m_index = std::make_unique<KnownWordIndex>();
    std::shared_ptr<const KnownWordIndex> shared(std::move(made));
    tables.push_back(shared);
    return shared;
}
