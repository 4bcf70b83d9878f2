#pragma once
// Output that goes to memory: the mixer runs only when asked, for tests and
// tools that need exactly what would have been heard.
#include <cstdint>
#include <vector>

#include "platform/AudioOutput.h"

class OfflineAudioOutput : public AudioOutput {
public:
    // Mixes frames more stereo frames and appends them to the rendering.
    void Render(int frames);
    // Interleaved left, right samples of every frame rendered so far.
    const std::vector<std::int16_t>& GetSamples() const { return m_samples; }
    // Forgets the samples rendered so far, once a writer has taken them, so
    // that a long rendering is never held whole.
    void DropSamples() { m_samples.clear(); }

private:
    std::vector<std::int16_t> m_samples;
};
