/*
 * Turns text into a run of syllable sounds with start delays. LoadVoice or LoadCreatureVoice fills
 * the tables, BeginSentence reduces the text to letters and single gaps, and GetNextSyllable is
 * then called until it returns false. Each syllable is chosen from three neighbouring characters,
 * by masks first and by arithmetic when the masks leave nothing.
 */
#include "agents/Voice.h"

#include <cctype>
#include <cstdlib>

#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "sound/SoundToken.h"

namespace {
PersistantObject* MakeVoice() { return new Voice; }
const int voiceRegistration = ClassRegistry::Register("Voice", MakeVoice);

constexpr int kGap = 26;  // the code of a space or a '.'
// The syllables each position may use.
constexpr std::uint32_t kBetweenWords = 0x0000000Fu;
constexpr std::uint32_t kWordStart = 0x000007F0u;
constexpr std::uint32_t kWordEnd = 0x0003F800u;
constexpr std::uint32_t kInsideWord = 0xFFFC0000u;
// The first syllable and the size of each group, for the fall-back choice.
constexpr int kBetweenWordsCount = 4;
// These pairs must agree with the masks above: bits 4 to 10, 11 to 17 and 18 to 31.
constexpr int kWordStartFirst = 4, kWordStartCount = 7;
constexpr int kWordEndFirst = 11, kWordEndCount = 7;
constexpr int kInsideWordFirst = 18, kInsideWordCount = 14;
constexpr int kSilentPauses = 4;
constexpr int kDefaultDelay = 1;

// Indexed by genus - 1 and by life stage; the words are joined into catalogue tags, so their
// spelling matters.
const char* const kGenusNames[] = {"Quib", "Wulmoth", "Brask", "Yorr"};
const char* const kStageNames[] = {"Embryo", "Baby", "Child", "Adolescent", "Youth", "Adult", "Old", "Senile"};
constexpr int kFemale = 2;

int LetterCode(char c) { return c >= 'a' && c <= 'z' ? c - 'a' : kGap; }
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }
}  // namespace

Voice::Voice() { syllableDelays.fill(kDefaultDelay); }

bool Voice::LoadVoice(const std::string& name) {
    const Catalogue& catalogue = theCatalogue();
    if (!catalogue.TagPresent(name))
        return false;
    // Reused: a creature looks its voice up when it first speaks at a life
    // stage, in the middle of its update.
    thread_local std::string maskTag;
    // Entry 0 names a second tag that holds the masks. Both tags are checked before anything is
    // stored, so a failed load keeps the present voice.
    maskTag = catalogue.Get(name, 0);
    if (!catalogue.TagPresent(maskTag))
        return false;
    // Three tables in a row, for the first, middle and last character, written as hexadecimal
    // text.
    for (int k = 0; k < kLetterCodes * 3; ++k)
        letterMasks[k] = static_cast<std::uint32_t>(std::strtoul(catalogue.Get(maskTag, k), nullptr, 16));
    // Sound and delay alternate after entry 0: syllable 3 uses entries 7 and 8.
    for (int s = 0; s < kSyllables; ++s) {
        syllableSounds[s] = static_cast<int>(SoundTokenFromName(catalogue.Get(name, 2 * s + 1)));
        syllableDelays[s] = std::atoi(catalogue.Get(name, 2 * s + 2));
    }
    voiceName = name;
    return true;
}

bool Voice::LoadCreatureVoice(int genus, int sex, int lifeStage) {
    genus &= 0xFF;
    lifeStage &= 0xFF;
    const char* const sexes[2] = {sex == kFemale ? "Female" : "Male", sex == kFemale ? "Male" : "Female"};
    // Larger values use the last name. Genus 0 skips the loops and goes straight to the default
    // voice.
    const int topGenus = std::min(genus, 4);
    const int topStage = std::min(lifeStage, 7);
    // A creature with no voice table tries every name each time it speaks:
    // the names are built in one buffer, which stops allocating once grown.
    thread_local std::string candidate;
    // Younger stages are tried first, then the other sex, then lower genera. Genus 2, male, stage
    // 1 tries "Wulmoth Male Baby", "Wulmoth Male Embryo", "Wulmoth Female Baby" and so on, then
    // the "Quib" names.
    for (int g = topGenus; g >= 1; --g)
        for (const char* sexName : sexes)
            for (int stage = topStage; stage >= 0; --stage) {
                candidate.assign(kGenusNames[g - 1]).append(" ").append(sexName).append(" ").append(kStageNames[stage]);
                if (LoadVoice(candidate))
                    return true;
            }
    return LoadVoice("DefaultVoice");
}

// "Hi, Bob!" becomes ".hi bob.": other characters vanish and a space counts only after a letter.
// The dots give the first and last letters a neighbour on both sides. False means no voice is
// loaded or no letter was found.
bool Voice::BeginSentence(const std::string& text) {
    if (voiceName.empty())
        return false;
    // Built in place: the sentence's storage is reused from one to the next.
    sentence.assign(1, '.');
    bool lastWasLetter = false;
    for (char c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (IsLetter(c)) {
            sentence += c;
            lastWasLetter = true;
        } else if (c == ' ' && lastWasLetter) {
            sentence += ' ';
            lastWasLetter = false;
        }
    }
    sentence += '.';
    letterIndex = 1;
    accumulatedDelay = 0;
    return sentence.size() > 2;
}

bool Voice::GetNextSyllable(int& sound, int& delay) {
    sound = 0;
    delay = 0;
    const int end = static_cast<int>(sentence.size()) - 1;
    while (letterIndex < end) {
        int s = 0, d = 0;
        GetSyllableSound(sentence[letterIndex - 1], sentence[letterIndex], sentence[letterIndex + 1], s, d);
        sound = s;
        // The delay returned is the sum of those before it, silent syllables included. With delays
        // 3, 2 and 4 and the second one silent, the caller gets 0 and then 5.
        delay = accumulatedDelay;
        accumulatedDelay += d;
        // ".hello." is read as ".he", "ell" and "lo.".
        ++letterIndex;
        // Inside a word a syllable stands for two letters.
        if (letterIndex < end && IsLetter(sentence[letterIndex - 1]) && IsLetter(sentence[letterIndex]) &&
            IsLetter(sentence[letterIndex + 1]))
            ++letterIndex;
        if (sound != 0)
            return true;
    }
    return false;
}

void Voice::GetSyllableSound(char first, char middle, char last, int& sound, int& delay) const {
    const int f = LetterCode(first), m = LetterCode(middle), l = LetterCode(last);
    int e = PickSyllable(f, m, l);
    if (e < 0 || e >= kSyllables) {
        // Used when the masks allow nothing, so there is still a syllable of the right group. For
        // "he" at a word's start: (7 + 4 + 26) % 7 + 4 = 6.
        if (m == kGap)
            e = (l + f + kGap) % kBetweenWordsCount;
        else if (f == kGap)
            e = (m + l + kGap) % kWordStartCount + kWordStartFirst;
        else if (l == kGap)
            e = (m + f + kGap) % kWordEndCount + kWordEndFirst;
        else
            e = (f + m + l) % kInsideWordCount + kInsideWordFirst;
    }
    sound = syllableSounds[e];
    delay = syllableDelays[e];
}

int Voice::PickSyllable(int first, int middle, int last) const {
    std::uint32_t m = letterMasks[first] & letterMasks[kLetterCodes + middle] & letterMasks[2 * kLetterCodes + last];
    if (middle == kGap)
        m &= kBetweenWords;
    // The start and end groups share no bits, so a one-letter word always ends with no syllable
    // and takes the word-start fall-back.
    if (first == kGap)
        m &= kWordStart;
    if (last == kGap)
        m &= kWordEnd;
    if (middle != kGap && first != kGap && last != kGap)
        m &= kInsideWord;
    if (m == 0)
        return kNoSyllable;
    int set[kSyllables];
    int n = 0;
    for (int bit = 0; bit < kSyllables; ++bit)
        if (m & (std::uint32_t{1} << bit))
            set[n++] = bit;
    // The same three characters give the same syllable each time. With 18, 20 and 25 allowed,
    // "ell" gives 26 % 3 = 2, so 25.
    return set[(first + middle + last) % n];
}

bool Voice::Write(OmbrelianArchive& archive) const {
    for (std::uint32_t mask : letterMasks)
        archive.WriteInt32(mask);
    for (int s = 0; s < kSyllables; ++s) {
        archive.WriteInt32(static_cast<std::int32_t>(syllableSounds[s]));
        archive.WriteInt32(static_cast<std::int32_t>(syllableDelays[s]));
    }
    return true;
}

bool Voice::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    for (std::uint32_t& mask : letterMasks)
        archive.ReadInt32(mask);
    for (int s = 0; s < kSyllables; ++s) {
        std::int32_t sound = 0, delay = 0;
        archive.ReadInt32(sound);
        archive.ReadInt32(delay);
        // The first four syllables, the ones between words, load without a sound but keep their
        // delays, so GetNextSyllable turns them into pauses.
        syllableSounds[s] = s < kSilentPauses ? 0 : sound;
        syllableDelays[s] = delay;
    }
    return true;
}
