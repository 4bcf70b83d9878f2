#include "creature/LearntWord.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kVowels = "aeiouAEIOU";
constexpr std::string_view kConsonants = "bcdfghjklmnpqrstvwxyzBCDFGHJKLMNPQRSTVWXYZ";

// Baby talk doubles a syllable shorter than this, and one shorter than
// kLongSyllable taken from a word longer than kLongWord.
constexpr size_t kShortSyllable = 3;
constexpr size_t kLongSyllable = 5;
constexpr size_t kLongWord = 5;

struct Substitution {
    std::string_view replace;
    std::string_view by;
};

// Tried in this order; only the first that applies is made.
constexpr Substitution kSubstitutions[] = {
    {"ph", "f"},  {"ss", "s"},   {"sh", "th"}, {"s", "th"},  {"th", "d"},  {"j", "d"},
    {"r", "w"},   {"ion", "un"}, {"in", "im"}, {"nn", "n"},  {"rr", "r"},  {"ea", "ee"},
    {"ai", "ay"}, {"v", "w"},    {"ck", "k"},  {"ng", "nk"}, {"oa", "ow"}, {"or", "aw"},
};

// The position of the first character of word that is in set, or -1.
long FirstOf(const std::string& word, std::string_view set) {
    const size_t at = word.find_first_of(set.data(), 0, set.size());
    return at == std::string::npos ? -1 : static_cast<long>(at);
}

}  // namespace

void LearntWord::SetDefault(const std::string& w) {
    word = w;
    spoken = w;
    strength = 0.0f;
}

void LearntWord::Learn(const std::string& w, int lifeStage, bool perfect) {
    word = w;
    if (perfect) {
        strength = 1.0f;
        spoken = w;
        return;
    }
    strength = lifeStage <= 0 ? 0.0f : lifeStage == 1 ? kToddlerStartStrength : kChildStartStrength;
    FollowStrength(true);
}

void LearntWord::BabyTalk() {
    const long consonant = FirstOf(word, kConsonants);
    const long vowel = FirstOf(word, kVowels);
    // Up to the first vowel; a word that begins with one goes on to the
    // first consonant. No such letter gives nothing.
    const long length = vowel != 0 ? vowel + 1 : consonant + 1;
    spoken = word.substr(0, static_cast<size_t>(length));
    if ((word.size() > kLongWord && spoken.size() < kLongSyllable) || spoken.size() < kShortSyllable)
        spoken += spoken;
}

void LearntWord::Mispronounce() {
    spoken = word;
    for (const Substitution& pair : kSubstitutions) {
        const size_t at = spoken.find(pair.replace);
        if (at != std::string::npos) {
            spoken.replace(at, pair.replace.size(), pair.by);
            return;
        }
    }
}

void LearntWord::Reinforce(const std::string& heard) {
    if (heard == word) {
        strength = std::min(1.0f, strength + kReinforcementStep);
        FollowStrength(false);
        return;
    }
    strength = std::max(0.0f, strength - kWeakeningStep);
    if (strength <= 0.0f) {
        word = heard;
        BabyTalk();
        strength = kReinforcementStep;
    }
}

void LearntWord::FollowStrength(bool babyTalkWhenWeak) {
    if (strength >= kExactThreshold)
        spoken = word;
    else if (strength >= kMispronounceThreshold)
        Mispronounce();
    else if (babyTalkWhenWeak && strength > 0.0f)
        BabyTalk();
}
