#pragma once
// The phrases a vocabulary recognises, each with the first entry that names
// it, in one compact table that owns its text. Creatures that know the same
// words the same way share one table: a world full of rudedevav who learnt
// the same vocabulary hears every sentence through a table that stays warm
// in the cache, instead of one cold table per hearer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KnownWordIndex {
public:
    struct Match {
        int category = -1;
        int index = -1;
        bool spoken = false;
    };

    // Collects phrases in the order of the vocabulary's scan; the first of
    // equal phrases is kept. An empty phrase is never recognised.
    class Builder {
    public:
        void Add(std::string_view phrase, int category, int index, bool spoken);
        // The table of what was added: an equal one already in use, or a
        // new one. The builder is empty afterwards.
        std::shared_ptr<const KnownWordIndex> Share();

    private:
        std::unique_ptr<KnownWordIndex> m_index = std::make_unique<KnownWordIndex>();
    };

    KnownWordIndex() = default;

    bool Find(std::string_view phrase, Match& match) const;
    // The length of the longest phrase (0 when empty).
    size_t Longest() const { return m_longest; }

private:
    struct Phrase {
        std::uint32_t offset;
        std::uint32_t length;
        std::int32_t category;
        std::int32_t index;
        bool spoken;
        bool operator==(const Phrase&) const = default;
    };
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t phrase = 0;  // 1 + its position in m_phrases; 0 for an empty slot
    };

    static std::uint32_t Hash(std::string_view phrase);
    std::string_view TextOf(const Phrase& phrase) const {
        return std::string_view(m_text).substr(phrase.offset, phrase.length);
    }
    // The slot holding the phrase, or the empty slot where it would go.
    const Slot& SlotFor(std::string_view phrase, std::uint32_t hash) const;
    void Grow();
    bool SameAs(const KnownWordIndex& other) const;

    std::string m_text;
    std::vector<Phrase> m_phrases;
    std::vector<Slot> m_slots;  // a power of two, at most half full
    std::uint64_t m_contentHash = 0;
    size_t m_longest = 0;
};
