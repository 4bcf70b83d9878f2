#pragma once
// One voice of the mixer, given back when this object goes. Volume and pan
// are kept here too, so that setting the level a voice already has costs
// nothing.
#include <memory>

#include "platform/AudioMixer.h"

class AudioVoice {
public:
    AudioVoice(AudioMixer& mixer, std::shared_ptr<const PcmData> data);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    // A second voice over the same samples, stopped, at this one's levels.
    std::unique_ptr<AudioVoice> Duplicate() const;

    void Play(bool loop) { m_mixer.Play(m_index, loop); }
    void Stop() { m_mixer.Stop(m_index); }
    void Rewind() { m_mixer.Rewind(m_index); }
    bool IsPlaying() const { return m_mixer.IsPlaying(m_index); }
    void SetVolume(int volume);
    void SetPan(int pan);
    int GetVolume() const { return m_volume; }
    int GetPan() const { return m_pan; }

private:
    AudioVoice(AudioMixer& mixer, int index, int volume, int pan);

    AudioMixer& m_mixer;
    int m_index;
    int m_volume = 0;
    int m_pan = 0;
};
