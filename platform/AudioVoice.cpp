/*
 * Ties one mixer voice index to an object's lifetime and passes level changes on to the mixer.
 */
#include "platform/AudioVoice.h"

AudioVoice::AudioVoice(AudioMixer& mixer, std::shared_ptr<const PcmData> data)
    : m_mixer(mixer), m_index(mixer.CreateVoice(std::move(data))) {}

AudioVoice::AudioVoice(AudioMixer& mixer, int index, int volume, int pan)
    : m_mixer(mixer), m_index(index), m_volume(volume), m_pan(pan) {}

AudioVoice::~AudioVoice() { m_mixer.ReleaseVoice(m_index); }

std::unique_ptr<AudioVoice> AudioVoice::Duplicate() const {
    const int copy = m_mixer.DuplicateVoice(m_index);
    // The constructor is private, which std::make_unique cannot reach; the new object releases
    // copy itself.
    return std::unique_ptr<AudioVoice>(new AudioVoice(m_mixer, copy, m_volume, m_pan));
}

void AudioVoice::SetVolume(int volume) {
    if (volume == m_volume)
        return;
    m_volume = volume;
    // One call sets both levels, so the unchanged pan must go along.
    m_mixer.SetVolumeAndPan(m_index, m_volume, m_pan);
}

void AudioVoice::SetPan(int pan) {
    if (pan == m_pan)
        return;
    m_pan = pan;
    m_mixer.SetVolumeAndPan(m_index, m_volume, m_pan);
}
