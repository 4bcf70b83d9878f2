/*
 * Grows the rendering by the new frames, then has the mixer write straight into them.
 */
#include "platform/OfflineAudioOutput.h"

void OfflineAudioOutput::Render(int frames) {
    if (frames <= 0)
        return;
    const std::size_t start = m_samples.size();
    m_samples.resize(start + static_cast<std::size_t>(frames) * AudioMixer::kOutputChannels);
    m_mixer.Mix(m_samples.data() + start, frames);
}
