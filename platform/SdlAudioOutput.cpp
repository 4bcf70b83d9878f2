#include "platform/SdlAudioOutput.h"

#include <SDL.h>

#include <chrono>
#include <string>

namespace {

// How long the mixer must stay silent, at the least, before the device
// closes: a second to twice that.
constexpr std::chrono::seconds kSilenceBeforeClosing{1};
constexpr Uint16 kOutputBlockFrames = 1024;

}  // namespace

SdlAudioOutput::SdlAudioOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw Error(std::string("audio could not start: ") + SDL_GetError());
    const std::string reason = OpenDevice();
    if (!reason.empty()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw Error("the audio device could not be opened: " + reason);
    }
    m_mixer.SetWakeHandler([this] { Wake(); });
    m_keeper = std::thread([this] { KeepDevice(); });
}

SdlAudioOutput::~SdlAudioOutput() {
    {
        std::lock_guard<std::mutex> hold(m_deviceLock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_keeper.join();
    m_mixer.SetWakeHandler(nullptr);
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioOutput::OpenDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = AudioMixer::kOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = AudioMixer::kOutputChannels;
    wanted.samples = kOutputBlockFrames;
    wanted.callback = &SdlAudioOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0)
        return SDL_GetError();
    SDL_PauseAudioDevice(m_device, 0);
    return "";
}

bool SdlAudioOutput::IsDeviceOpen() const {
    std::lock_guard<std::mutex> hold(m_deviceLock);
    return m_device != 0;
}

void SdlAudioOutput::Wake() {
    m_heard = true;
    std::lock_guard<std::mutex> hold(m_deviceLock);
    if (m_device != 0 || m_stopping)
        return;
    // A device that cannot open now is tried again at the next sound.
    if (OpenDevice().empty())
        m_changed.notify_all();
}

void SdlAudioOutput::KeepDevice() {
    std::unique_lock<std::mutex> lock(m_deviceLock);
    while (!m_stopping) {
        if (m_device == 0) {
            m_changed.wait(lock);
            continue;
        }
        m_changed.wait_for(lock, kSilenceBeforeClosing);
        if (m_stopping || m_device == 0)
            continue;
        // Closing waits for the audio thread, which never takes this lock.
        if (!m_heard.exchange(false) && m_mixer.IsSilent()) {
            SDL_CloseAudioDevice(m_device);
            m_device = 0;
        }
    }
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    auto& output = *static_cast<SdlAudioOutput*>(self);
    const int frames = length / static_cast<int>(sizeof(std::int16_t) * AudioMixer::kOutputChannels);
    if (!output.m_mixer.IsSilent())
        output.m_heard = true;
    output.m_mixer.Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}
