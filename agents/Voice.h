#pragma once
// How an agent speaks: a rapid run of short sounds, one per syllable, each
// chosen from three neighbouring letters of the text through three tables
// of letter masks. A voice comes from the catalogue by name, or by a
// creature's genus, sex and life stage.
//
// Letters 'a'..'z' have codes 0..25; a space or a '.' is 26. Syllables fall
// into four groups by where they stand: 0-3 between words, 4-10 at a word's
// start, 11-17 at its end, 18-31 inside it.
#include <array>
#include <cstdint>
#include <string>

#include "common/PersistantObject.h"

class Voice : public PersistantObject {
public:
    static constexpr int kLetterCodes = 27;
    static constexpr int kSyllables = 32;
    static constexpr int kNoSyllable = 32;

    Voice();

    const char* GetClassName() const override { return "Voice"; }
    // The masks, then each syllable's sound and delay.
    bool Write(OmbrelianArchive& archive) const override;
    // The same fields; pauses between words come back silent, and the voice
    // keeps its name (none in a new agent) until it is loaded again.
    bool Read(OmbrelianArchive& archive) override;

    // The voice of that catalogue tag; false, changing nothing, when the
    // tag or its mask tag is missing. Throws Catalogue::Err when a tag
    // holds too few texts (what was read by then stays).
    bool LoadVoice(const std::string& name);
    // The nearest voice "GENUS SEX STAGE" of the catalogue, else
    // "DefaultVoice".
    bool LoadCreatureVoice(int genus, int sex, int lifeStage);

    // Prepares the text; false without a voice or without any letter.
    bool BeginSentence(const std::string& text);
    // The next sounding syllable: its sound, and its delay from the start
    // of the sentence; false when the sentence is used up.
    bool GetNextSyllable(int& sound, int& delay);
    int GetAccumulatedDelay() const { return accumulatedDelay; }

    int PickSyllable(int first, int middle, int last) const;
    void GetSyllableSound(char first, char middle, char last, int& sound, int& delay) const;

    const std::string& GetName() const { return voiceName; }
    const std::string& GetSentence() const { return sentence; }

    // Members, in declared order.
    std::array<std::uint32_t, kLetterCodes * 3> letterMasks{};  // first, middle, last
    std::array<int, kSyllables> syllableSounds{};
    std::array<int, kSyllables> syllableDelays{};
    std::string voiceName;
    std::string sentence;
    int letterIndex = 1;
    int accumulatedDelay = 0;
};
