#pragma once
// One entry of a creature's vocabulary: the word it has heard for one
// meaning, the way it says that word itself, and how well it knows it. A
// weakly known word comes out as baby talk, a fairly known one with one
// typical mispronunciation, a well known one as heard. Hearing the word
// again strengthens the entry; hearing another word for the same meaning
// weakens it until the other word takes its place.
//
// Strengths are single precision on purpose: the steps are tuned so that
// 0.17 + 0.14 lands exactly on the mispronunciation threshold and ten
// weakenings take 1 down to nothing, which float arithmetic gives.
#include <string>

class LearntWord {
public:
    static constexpr float kExactThreshold = 0.8f;
    static constexpr float kMispronounceThreshold = 0.31f;
    static constexpr float kReinforcementStep = 0.14f;
    static constexpr float kWeakeningStep = 0.1f;
    // One reinforcement short of the next threshold.
    static constexpr float kToddlerStartStrength = kMispronounceThreshold - kReinforcementStep;
    static constexpr float kChildStartStrength = kExactThreshold - kReinforcementStep;

    // The word as heard; both strings lower case by the callers.
    std::string word;
    // What the creature says for it, and what others hear from it.
    std::string spoken;
    // 0 (not known) to 1.
    float strength = 0.0f;

    // A default word: said as it is, not known.
    void SetDefault(const std::string& w);
    // Takes w with a strength by life stage (a baby takes it with none and
    // keeps saying what it said before), or perfectly.
    void Learn(const std::string& w, int lifeStage, bool perfect);
    // spoken = the first syllable of word, doubled when short.
    void BabyTalk();
    // spoken = word with the first applicable substitution made.
    void Mispronounce();
    // The entry's own word strengthens it; another word weakens it and
    // replaces it once the strength is gone.
    void Reinforce(const std::string& heard);

private:
    // spoken for the strength just reached: exact, mispronounced, or (when
    // asked, and the word is known at all) baby talk; else left as it was.
    void FollowStrength(bool babyTalkWhenWeak);
};
