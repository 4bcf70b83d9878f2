// How a creature understands a sentence: learning commands that set an
// entry directly, and the scan that turns a sentence into a pattern of one
// letter per known word or phrase, strengthening the words it recognises.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "agents/AgentHandleInline.h"
#include "agents/AgentManager.h"
#include "creature/CreatureNameList.h"
#include "creature/LinguisticFaculty.h"

namespace {

constexpr char kParsingBlank = ' ';
constexpr int kSlotCount = 8;
// The pointer's word that draws attention to what is under it.
constexpr int kParsingAttentionSpecial = 2;
constexpr size_t kLearningCommandWords = 4;

// The letter a recognised word adds; 0 for none.
char LetterOf(int category, int index) {
    switch (category) {
    case LinguisticFaculty::kVerb: return 'v';
    case LinguisticFaculty::kNoun: return 'n';
    case LinguisticFaculty::kDrive: return 'd';
    case LinguisticFaculty::kPersonal: return 'p';
    case LinguisticFaculty::kNiceDrive: return 'z';
    case LinguisticFaculty::kOtherCreature: return 'c';
    case LinguisticFaculty::kSpecial:
        switch (index) {
        case 0: return 'g';
        case 1: return 'b';
        case 4:
        case 11: return 'h';
        case 5:
        case 6:
        case 7:
        case 8: return 'o';
        case 9: return '1';
        case 10: return '2';
        default: return 0;
        }
    default: return 0;
    }
}

// The words of a learning command's category.
int CategoryNamed(std::string_view name) {
    static constexpr std::array<std::string_view, LinguisticFaculty::kCategoryCount> kNames = {
        "verb", "noun", "drive", "special", "qualifier", "personal", "nice_drive"};
    for (size_t k = 0; k < kNames.size(); ++k)
        if (kNames[k] == name)
            return static_cast<int>(k);
    return -1;
}

// Decimal digits only, below limit; -1 otherwise (however many digits).
int IndexBelow(std::string_view digits, int limit) {
    if (digits.empty())
        return -1;
    long long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        if (value >= limit)
            return -1;
    }
    return static_cast<int>(value);
}

bool StartsWith(std::string_view text, const std::string& prefix) {
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

// The world's list of names and what it was made from. Never destroyed:
// faculties that go at the program's end still tell it so.
struct SharedNames {
    CreatureNameList list;
    bool built = false;
    std::vector<const Agent*> creatures;
    std::string defaultName;
    std::uint64_t facultyChanges = 0;
    // Faculties whose names may have changed since.
    std::vector<const LinguisticFaculty*> touched;
};
SharedNames& Shared() {
    static SharedNames* const shared = new SharedNames;
    return *shared;
}
// Faculties made, gone or moved to another creature: a faculty at the
// address of one gone may be another creature's.
std::uint64_t facultyChanges = 0;
// Past this many touched names, the whole list is made again.
constexpr std::size_t kMostTouched = 64;

}  // namespace

void LinguisticFaculty::IndexKnownWords() const {
    static KnownWordIndex::Builder builder;
    m_knownNames.clear();
    m_indexedDefaultName = DefaultName();
    size_t longestName = 0;
    for (int k = 0; k < kCategoryCount; ++k) {
        const std::vector<LearntWord>& words = m_vocabulary[k];
        for (size_t i = 0; i < words.size(); ++i) {
            const LearntWord& entry = words[i];
            // Unknown words, and the default name of an unnamed creature,
            // are never recognised.
            if (entry.strength <= 0.0f || (k == kPersonal && i == 0 && entry.word == m_indexedDefaultName))
                continue;
            for (const std::string* form : {&entry.spoken, &entry.word}) {
                const bool spoken = form == &entry.spoken;
                if (k != kPersonal) {
                    builder.Add(*form, k, static_cast<int>(i), spoken);
                } else if (!form->empty()) {
                    m_knownNames.push_back({*form, static_cast<int>(i), spoken});
                    longestName = std::max(longestName, form->size());
                }
            }
        }
    }
    m_knownWords = builder.Share();
    m_longestKnownWord = std::max(m_knownWords->Longest(), longestName);
    m_knownWordsStale = false;
}

void LinguisticFaculty::NoteDefaultName() const {
    if (m_indexedDefaultName != DefaultName())
        m_knownWordsStale = true;
}

void LinguisticFaculty::NoteNameTouched() const {
    SharedNames& shared = Shared();
    if (!shared.touched.empty() && shared.touched.back() == this)
        return;
    if (shared.touched.size() >= kMostTouched) {
        NoteFacultiesChanged();
        shared.touched.clear();
        return;
    }
    shared.touched.push_back(this);
}

void LinguisticFaculty::NoteFacultiesChanged() { ++facultyChanges; }

const CreatureNameList& LinguisticFaculty::NamesOfCreatures() {
    SharedNames& shared = Shared();
    const std::span<const AgentHandle> creatures = theAgentManager().GetCreatures();
    const std::string_view defaultName = DefaultName();
    const auto list = [&](std::size_t position) {
        const AgentHandle& creature = creatures[position];
        const LinguisticFaculty* words = ListedFacultyOf(creature);
        const LearntWord* name = words ? words->Entry(kPersonal, 0) : nullptr;
        const bool listed = name && name->strength > 0.0f && name->word != defaultName;
        shared.list.Set(position, creature.GetAgentPointer(), words, listed, listed ? name->spoken : "",
                        listed ? name->word : "");
    };
    bool same = shared.built && shared.facultyChanges == facultyChanges && shared.defaultName == defaultName &&
                shared.creatures.size() == creatures.size();
    for (std::size_t i = 0; same && i < creatures.size(); ++i)
        same = shared.creatures[i] == creatures[i].GetAgentPointer();
    if (!same) {
        shared.list.Reset(creatures.size());
        shared.creatures.resize(creatures.size());
        for (std::size_t i = 0; i < creatures.size(); ++i) {
            shared.creatures[i] = creatures[i].GetAgentPointer();
            list(i);
        }
        shared.defaultName.assign(defaultName);
        shared.facultyChanges = facultyChanges;
        shared.built = true;
    } else {
        for (const LinguisticFaculty* touched : shared.touched)
            for (std::size_t i = 0; i < creatures.size(); ++i)
                if (shared.list.FacultyAt(i) == touched)
                    list(i);
    }
    shared.touched.clear();
    return shared.list;
}

bool LinguisticFaculty::LookUpKnown(std::string_view phrase, bool& matchedSpoken, int& category, int& index) const {
    if (m_knownWordsStale)
        IndexKnownWords();
    KnownWordIndex::Match found;
    const bool known = m_knownWords->Find(phrase, found);
    // The names come after the categories before them in the scan.
    if (!known || found.category > kPersonal) {
        for (const KnownName& name : m_knownNames) {
            if (name.form == phrase) {
                matchedSpoken = name.spoken;
                category = kPersonal;
                index = name.index;
                return true;
            }
        }
    }
    if (!known)
        return false;
    matchedSpoken = found.spoken;
    category = found.category;
    index = found.index;
    return true;
}

bool LinguisticFaculty::LookUpOther(std::string_view phrase, const CreatureNameList& others, const Agent* self,
                                    bool& matchedSpoken, int& category, int& index) {
    if (!others.Find(phrase, self, index))
        return false;
    matchedSpoken = true;
    category = kOtherCreature;
    return true;
}

bool LinguisticFaculty::LookUpWord(std::string_view phrase, bool& matchedSpoken, int& category, int& index) const {
    NoteDefaultName();
    if (LookUpKnown(phrase, matchedSpoken, category, index))
        return true;
    return LookUpOther(phrase, NamesOfCreatures(), m_creature.GetAgentPointer(), matchedSpoken, category, index);
}

bool LinguisticFaculty::ParseSentence(AgentHandle speaker, const std::string& sentence, std::string& pattern,
                                      int slots[8], int verb, int noun) {
    const std::string_view text = sentence;
    const size_t length = text.size();
    pattern.clear();
    std::fill(slots, slots + kSlotCount, -1);
    bool recognised = false;
    const bool fromPointer = speaker.IsPointerAgent();
    NoteDefaultName();
    // Other creatures' names are listed only once a phrase is not among the
    // creature's own words: most sentences need no look at the others.
    const CreatureNameList* others = nullptr;
    const Agent* const self = m_creature.GetAgentPointer();
    // At least as long as the longest name of another: a longer phrase is
    // no name (the hearer's own, which it may be, is not looked up).
    size_t longestOther = 0;
    // A phrase longer than every word and name is none of them: it is not
    // looked up, so that a long text without blanks costs no more than its
    // length.
    if (m_knownWordsStale)
        IndexKnownWords();
    const auto lookUp = [&](std::string_view phrase, bool& spoken, int& category, int& index) {
        if (phrase.size() <= m_longestKnownWord && LookUpKnown(phrase, spoken, category, index))
            return true;
        if (!others) {
            others = &NamesOfCreatures();
            longestOther = others->Longest();
        }
        return phrase.size() <= longestOther && LookUpOther(phrase, *others, self, spoken, category, index);
    };
    size_t b = 0;
    while (length > 0) {
        if (fromPointer && slots[kSpecial] == -1) {
            if (const LearntWord* attention = Entry(kSpecial, kParsingAttentionSpecial);
                attention &&
                (StartsWith(text.substr(b), attention->spoken) || StartsWith(text.substr(b), attention->word)))
                slots[kSpecial] = kParsingAttentionSpecial;
        }
        const size_t start = text[b] == kParsingBlank ? b + 1 : b;
        b = start + 1;
        // The phrase grows a word at a time until it is known, or longer
        // than any phrase that could be.
        size_t end = start + 1 >= length ? length - 1 : text.find(kParsingBlank, start + 1);
        auto phraseTo = [&](size_t stop) {
            return stop == std::string_view::npos ? text.substr(start)
                                                  : text.substr(start, stop > start ? stop - start : 0);
        };
        bool spoken = false;
        int category = -1, index = -1;
        std::string_view phrase = phraseTo(end);
        bool found = lookUp(phrase, spoken, category, index);
        // A miss has listed the others.
        while (!found && end != std::string_view::npos && end + 1 < length &&
               phrase.size() < std::max(m_longestKnownWord, longestOther)) {
            end = text.find(kParsingBlank, end + 1);
            phrase = phraseTo(end);
            found = lookUp(phrase, spoken, category, index);
        }
        if (found) {
            if (slots[category] == -1 || category == kOtherCreature) {
                slots[category] = index;
                if (const char letter = LetterOf(category, index))
                    pattern += letter;
                if (category == kDrive)
                    slots[kNiceDrive] = index;
                else if (category == kNiceDrive)
                    slots[kDrive] = index;
            }
            recognised = true;
            // Only the correct form teaches; its own baby talk does not.
            if (!spoken) {
                LearntWord& entry = *MutableEntry(category, index);
                entry.Reinforce(std::string(entry.word));
            }
            b = end == std::string_view::npos ? 0 : end + 1;
        }
        if (b == 0 || b + 1 >= length)
            break;
    }
    // A creature speaker teaches what it meant when it knows it better.
    const bool meantOtherwise = (verb != -1 && verb != slots[kVerb]) || (noun != -1 && noun != slots[kNoun]);
    if (meantOtherwise && speaker.IsCreature() && !(speaker == m_creature)) {
        if (const LinguisticFaculty* teacher = FacultyOf(speaker)) {
            const auto teach = [&](int category, int meant, int heard) {
                // Usually the word meant was the word heard: nothing to look at.
                if (meant == -1 || meant == heard)
                    return;
                const LearntWord* mine = Entry(category, meant);
                const LearntWord* theirs = teacher->Entry(category, meant);
                if (mine && theirs && theirs->strength > mine->strength)
                    MutableEntry(category, meant)->Reinforce(theirs->spoken);
            };
            teach(kVerb, verb, slots[kVerb]);
            teach(kNoun, noun, slots[kNoun]);
        }
    }
    return recognised;
}

bool LinguisticFaculty::HandleLearningCommand(const std::string& text) {
    const std::string_view all = text;
    // Most of what is heard is no command: its first word tells at once.
    const size_t start = all.find_first_not_of(kParsingBlank);
    if (start == std::string_view::npos || (all[start] != 'l' && all[start] != 'p'))
        return false;
    const std::string_view first = start == std::string_view::npos
                                       ? std::string_view()
                                       : all.substr(start, all.find(kParsingBlank, start) - start);
    if (first != "learn" && first != "perfect")
        return false;
    std::vector<std::string_view> words;
    for (size_t at = all.find_first_not_of(kParsingBlank); at != std::string_view::npos;) {
        const size_t stop = all.find(kParsingBlank, at);
        words.push_back(all.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at));
        at = stop == std::string_view::npos ? stop : all.find_first_not_of(kParsingBlank, stop);
    }
    if (words.size() < kLearningCommandWords || (words[0] != "learn" && words[0] != "perfect"))
        return false;
    const int category = CategoryNamed(words[1]);
    if (category < 0)
        return false;
    const int index = IndexBelow(words[2], GetEntryCount(category));
    if (index < 0)
        return false;
    std::string word(words[3]);
    for (size_t i = 4; i < words.size(); ++i) {
        word += kParsingBlank;
        word += words[i];
    }
    if (words[0] == "perfect")
        SetWord(category, index, word, true);
    else
        MutableEntry(category, index)->Reinforce(word);
    QueueSpeech(GetSpokenWord(category, index), false, 1, -1, -1);
    return true;
}
