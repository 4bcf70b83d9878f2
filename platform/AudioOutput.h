#pragma once
// Where mixed sound goes: an audio device, or memory.
#include "platform/AudioMixer.h"

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    AudioMixer& GetMixer() { return m_mixer; }

protected:
    AudioMixer m_mixer;
};
