// A vocabulary entry's pronunciation and its learning rules, with the
// strengths the single-precision steps reach.
#include "creature/LearntWord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LearntWord, BabyTalkTakesTheFirstSyllableAndDoublesShortOnes) {
    const struct {
        const char* word;
        const char* spoken;
    } cases[] = {
        {"apple", "apap"},           // begins with a vowel: up to the first consonant, doubled
        {"strawberry", "strastra"},  // a long word's syllable shorter than 5 is doubled
        {"tree", "tre"},
        {"eat", "eat"},
        {"hmm", ""},  // no vowel
        {"dog", "dodo"},
        {"a", ""},  // a vowel and no consonant
        {"Apple", "ApAp"},
        {"banana", "baba"},
        {"", ""},
        {"42", ""},  // neither vowels nor consonants
    };
    for (const auto& c : cases) {
        LearntWord entry;
        entry.word = c.word;
        entry.spoken = "old";
        entry.BabyTalk();
        EXPECT_EQ(entry.spoken, c.spoken) << c.word;
        EXPECT_EQ(entry.word, c.word);
    }
}

TEST(LearntWord, MispronounceMakesTheFirstPairOfTheTableThatApplies) {
    const struct {
        const char* word;
        const char* spoken;
    } cases[] = {
        {"this", "thith"},                                             // "s" comes before "th"
        {"three", "dree"}, {"rabbit", "wabbit"},  {"sheep", "theep"},  // "sh" before "s"
        {"glass", "glas"},                                             // "ss" before "s"
        {"phone", "fone"}, {"vision", "vithion"},                      // "s" before "ion" and "v"
        {"ball", "ball"},                                              // nothing applies
        {"", ""},
    };
    for (const auto& c : cases) {
        LearntWord entry;
        entry.word = c.word;
        entry.Mispronounce();
        EXPECT_EQ(entry.spoken, c.spoken) << c.word;
    }
}

struct Step {
    std::string spoken;
    float strength;
};

// Learns word at the stage, then hears each of heard, recording the entry
// after every step.
std::vector<Step> Steps(LearntWord& entry, const std::string& word, int stage, bool perfect,
                        const std::vector<std::string>& heard) {
    std::vector<Step> steps;
    entry.Learn(word, stage, perfect);
    steps.push_back({entry.spoken, entry.strength});
    for (const std::string& h : heard) {
        entry.Reinforce(h);
        steps.push_back({entry.spoken, entry.strength});
    }
    return steps;
}

TEST(LearntWord, LearningByStageAndReinforcementReachTheThresholdsExactly) {
    LearntWord ball;
    const auto steps = Steps(ball, "ball", 1, false, {"ball", "ball", "ball", "ball", "ball"});
    EXPECT_EQ(steps[0].spoken, "baba");
    EXPECT_EQ(steps[0].strength, 0.17f);
    EXPECT_EQ(steps[1].spoken, "ball");
    EXPECT_EQ(steps[1].strength, 0.31f);  // on the threshold, so mispronounced (unchanged here)
    EXPECT_NEAR(steps[5].strength, 0.87f, 1e-6f);
    EXPECT_EQ(steps[5].spoken, "ball");

    LearntWord phone;
    const auto spoken = Steps(phone, "phone", 2, false, {"phone"});
    EXPECT_EQ(spoken[0].spoken, "fone");
    EXPECT_EQ(spoken[0].strength, 0.66f);
    EXPECT_EQ(spoken[1].spoken, "phone");  // 0.66 + 0.14 reaches the exact threshold
    EXPECT_GE(spoken[1].strength, LearntWord::kExactThreshold);

    // Reinforcement below the mispronunciation threshold leaves the spoken
    // form as it was.
    LearntWord shy;
    shy.SetDefault("dada");
    shy.Learn("ship", 0, false);
    shy.Reinforce("ship");
    EXPECT_EQ(shy.spoken, "dada");
    EXPECT_EQ(shy.strength, 0.14f);

    LearntWord full;
    full.Learn("cup", 1, false);
    full.strength = 0.98f;
    full.Reinforce("cup");
    EXPECT_EQ(full.strength, 1.0f);
}

TEST(LearntWord, ABabyTakesTheWordWithoutStrengthAndKeepsWhatItSaid) {
    LearntWord entry;
    entry.SetDefault("dada");
    entry.Learn("papa", 0, false);
    EXPECT_EQ(entry.word, "papa");
    EXPECT_EQ(entry.spoken, "dada");
    EXPECT_EQ(entry.strength, 0.0f);
}

TEST(LearntWord, AnotherWordWeakensTheEntryUntilItTakesItsPlace) {
    LearntWord cup;
    const auto steps = Steps(cup, "cup", 3, true, std::vector<std::string>(10, "mug"));
    EXPECT_EQ(steps[0].spoken, "cup");
    EXPECT_EQ(steps[0].strength, 1.0f);
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(steps[i].spoken, "cup") << i;
        EXPECT_NEAR(steps[i].strength, 1.0f - 0.1f * static_cast<float>(i), 1e-6f) << i;
    }
    // The tenth weakening reaches 0 in single precision and flips the word.
    EXPECT_EQ(cup.word, "mug");
    EXPECT_EQ(steps[10].spoken, "mumu");
    EXPECT_EQ(steps[10].strength, 0.14f);

    LearntWord unknown;
    unknown.SetDefault("thing");
    unknown.Reinforce("stone");
    EXPECT_EQ(unknown.word, "stone");
    EXPECT_EQ(unknown.spoken, "sto");  // baby talk at once
    EXPECT_EQ(unknown.strength, 0.14f);
}

}  // namespace
