#pragma once
// An effect turns one play of a wave into a series of plays of it, its
// stages: each stage has a volume, a pan and a delay to the next stage,
// each a base plus an optional random part, the delay counted in seconds or
// in beats of the track. Effects are defined by top-level "Effect" blocks
// and named by the layers and voices that play through them.
#include <memory>

#include "sound/MusicNamedItem.h"

class MngLexer;

class MusicEffectStage {
public:
    // One "Stage" block, entered with the keyword current. 0 on success.
    int Parse(MngLexer& lexer);
    // Draws the stage's values; a delay in beats is scaled by beatLength.
    void Evaluate(float beatLength, float& volume, float& pan, float& delay) const;
    // Links stage behind the last stage of this chain.
    void Append(std::unique_ptr<MusicEffectStage> stage);
    MusicEffectStage* GetNext() const { return m_next.get(); }
    ~MusicEffectStage();

private:
    friend class MusicEffect;

    float m_pan = 0.0f;
    float m_panRange = 0.0f;
    float m_volume = 1.0f;
    float m_volumeRange = 0.0f;
    float m_delay = 1.0f;
    float m_delayRange = 0.0f;
    bool m_delayInBeats = true;
    std::unique_ptr<MusicEffectStage> m_next;
};

class MusicEffect : public MusicNamedItem {
public:
    MusicEffect();
    ~MusicEffect() override;

    // One "Effect" block, entered with the keyword current. 0 on success.
    int Parse(MngLexer& lexer);
    // Starts a walk over the stages; true when there is at least one.
    bool Begin(float beatLength);
    // The next stage's values; false past the last stage.
    bool NextStage(float& volume, float& pan, float& delay);

    const MusicEffectStage* GetStages() const { return m_stages.get(); }

private:
    std::unique_ptr<MusicEffectStage> m_stages;
    MusicEffectStage* m_currentStage = nullptr;  // not owned
    float m_beatLength = 0.0f;
};
