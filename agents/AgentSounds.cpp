// An agent's sound effects, its controlled sound and its speech, heard
// through the effects sound manager only while the agent is on screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "agents/Agent.h"
#include "common/AppHost.h"
#include "common/IntRect.h"
#include "display/MainCamera.h"
#include "sound/SoundManager.h"

namespace {
// The floor of the volume scale, on which 0 is the loudest value worked out here. It is also the
// answer for a view with no area.
constexpr int kSilentVolume = -5000;
constexpr int kPanLimit = 10000;
// Pan per view width from the centre, and volume lost per view width (or
// height) beyond the view's edge.
constexpr double kPanPerWidth = 5000.0;
constexpr std::int64_t kFadePerView = 5000;

// Nearest integer, a half to the even neighbour.
int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }
}  // namespace

// With the play-at-maximum setting on, the agent's place is ignored and it sounds at full volume
// in the centre. Otherwise both values come from the agent's position against the main camera's
// view.
void Agent::GetVolumeAndPan(int& volume, int& pan) {
    if (theAppHost().GetPlayAllSoundsAtMaximum()) {
        volume = 0;
        pan = 0;
        return;
    }
    IntRect view;
    VolumeAndPanInView(theMainCamera().GetViewArea(view), position, volume, pan);
}

// Pan grows with the distance from the view's centre, while volume falls only beyond its edges. In
// a view 800 wide from 0, an agent at x 1200, level with the middle, has dx 800 and so pan 5000.
// It lies 400 past the edge, so its volume is -2500. At x 1600 the volume reaches the floor.
void Agent::VolumeAndPanInView(const IntRect& view, const Vector2D& position, int& volume, int& pan) {
    const int width = RoundHalfEven(static_cast<double>(view.right) - view.left);
    const int height = RoundHalfEven(static_cast<double>(view.bottom) - view.top);
    // A view without width or height has no place for the agent in it.
    if (width == 0 || height == 0) {
        volume = kSilentVolume;
        pan = 0;
        return;
    }
    // Positions far outside any view are held where the sums stay exact.
    const auto nearest = [](float v) { return std::llrint(std::clamp<double>(v, -1e15, 1e15)); };
    const std::int64_t dx = nearest(position.x) - (std::int64_t{view.left} + view.right) / 2;
    const std::int64_t dy = nearest(position.y) - (std::int64_t{view.top} + view.bottom) / 2;
    const double panned = std::nearbyint(static_cast<double>(dx) * kPanPerWidth / width);
    // The clamp is made while the value is still a double, because a far position can give a pan
    // too large for an int. The limit is met two view widths from the centre.
    pan = static_cast<int>(std::clamp(panned, static_cast<double>(-kPanLimit), static_cast<double>(kPanLimit)));
    const std::int64_t halfWidth = RoundHalfEven(width * 0.5);
    const std::int64_t halfHeight = RoundHalfEven(height * 0.5);
    // Zero anywhere inside the view, otherwise the distance past the nearer side edge.
    const std::int64_t ex = std::llabs(dx) < halfWidth ? 0 : std::llabs(dx) - halfWidth;
    const std::int64_t ey = std::llabs(dy) < halfHeight ? 0 : std::llabs(dy) - halfHeight;
    // The losses across and down add up, so an agent half a view past both edges is already at
    // -5000. Each division drops its fraction towards zero.
    const std::int64_t level = (-kFadePerView * ex) / width - (kFadePerView * ey) / height;
    volume = static_cast<int>(std::max<std::int64_t>(level, kSilentVolume));
}

// The volume and pan are fixed when the effect is requested. Nothing is kept on the agent, so
// UpdateSound does not adjust an effect afterwards.
void Agent::SoundEffect(int token, int delay) {
    SoundManager& manager = *theSoundManager;
    if (!manager.IsPresent() || !IsVisible(0))
        return;
    int volume = 0, pan = 0;
    GetVolumeAndPan(volume, pan);
    manager.PlaySoundEffect(static_cast<std::uint32_t>(token), delay, volume, pan);
}

// Starts a sound that UpdateSound then follows. Off screen, a sound that does not loop is dropped
// and the current one is left as it was.
void Agent::ControlledSound(int token, bool looping) {
    SoundManager& manager = *theSoundManager;
    if (!manager.IsPresent())
        return;
    if (IsVisible(0)) {
        int volume = 0, pan = 0, channel = -1;
        GetVolumeAndPan(volume, pan);
        // On failure the method leaves with the old channel and token untouched, so the earlier
        // sound carries on under control.
        if (manager.PlayControlledSound(static_cast<std::uint32_t>(token), channel, volume, pan, looping) !=
            SoundManager::kDone)
            return;
        // The old sound fades only once the new one sounds.
        if (controlledSoundChannel >= 0)
            manager.StopControlledSound(controlledSoundChannel, true);
        controlledSoundLooping = looping;
        controlledSoundChannel = channel;
        controlledSound = token;
    } else if (looping) {
        // Remembered, to start when the agent comes on screen.
        if (controlledSoundChannel >= 0)
            manager.StopControlledSound(controlledSoundChannel, true);
        // A channel of -1 with a token that is not 0 means a sound waiting to start, which
        // UpdateSound looks for.
        controlledSoundChannel = -1;
        controlledSound = token;
        controlledSoundLooping = true;
    }
}

// The fields are cleared even when no sound manager is present, so a waiting loop is forgotten too
// and UpdateSound cannot start it later.
void Agent::StopControlledSound(bool fade) {
    if (controlledSoundChannel >= 0 && theSoundManager->IsPresent())
        theSoundManager->StopControlledSound(controlledSoundChannel, fade);
    controlledSoundChannel = -1;
    controlledSound = 0;
    controlledSoundLooping = false;
}

// Moves the controlled sound one step: a playing one is ended, adjusted or silenced, and a waiting
// one is started if the agent is visible. Token 0 stands for no sound.
void Agent::UpdateSound() {
    SoundManager& manager = *theSoundManager;
    if (!manager.IsPresent() || controlledSound == 0)
        return;
    if (controlledSoundChannel >= 0) {
        // Asked before visibility, so that a sound which has run out gives up its channel and
        // token instead of being adjusted.
        if (manager.FinishedControlledSound(controlledSoundChannel)) {
            manager.StopControlledSound(controlledSoundChannel, false);
            controlledSoundChannel = -1;
            controlledSound = 0;
        } else if (IsVisible(0)) {
            int volume = 0, pan = 0;
            GetVolumeAndPan(volume, pan);
            manager.UpdateControlledSound(controlledSoundChannel, volume, pan);
        } else {
            // Out of sight the channel is given up without a fade. A looping sound keeps its token
            // and starts again when the agent is next visible; another is forgotten.
            manager.StopControlledSound(controlledSoundChannel, false);
            controlledSoundChannel = -1;
            if (!controlledSoundLooping)
                controlledSound = 0;
        }
    } else if (IsVisible(0)) {
        int volume = 0, pan = 0, channel = -1;
        GetVolumeAndPan(volume, pan);
        // If the start fails or yields no channel, the token stays and the next call tries again.
        if (manager.PlayControlledSound(static_cast<std::uint32_t>(controlledSound), channel, volume, pan,
                                        controlledSoundLooping != 0) == SoundManager::kDone &&
            channel != -1)
            controlledSoundChannel = channel;
    }
}

// Each syllable goes out as a separate effect with the delay the voice gives it. Visibility is
// tested per syllable in SoundEffect, so the sentence is stepped through to its end even when the
// agent is not heard.
void Agent::Speak(const std::string& text) {
    if (voice.GetName().empty() || !voice.BeginSentence(text))
        return;
    int sound = 0, delay = 0;
    while (voice.GetNextSyllable(sound, delay))
        SoundEffect(sound, delay);
}
