/*
 * Starts waves on channels of the music sound manager, steers them on each update and starts the
 * later stages of effects when they fall due. PlayWave sounds the first stage at once and queues
 * the others through ScheduleWave; Update moves due stages from that queue to the list of playing
 * waves and gives finished channels back. Parsing takes two passes, ParseDeclarations before
 * ParseDefinitions. Effects and wave names live in one table shared by all layers, and the indices
 * handed out are positions in it, valid until the last layer is destroyed.
 */
#include "sound/MusicLayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "common/AsciiCase.h"
#include "sound/MngLexer.h"
#include "sound/MusicTick.h"
#include "sound/SoundLib.h"
#include "sound/SoundManager.h"

namespace {

constexpr int kVolumeFloor = -5000;
constexpr int kPanScale = 10000;

// What every layer shares: the effects and wave names of the loaded script.
struct SharedTables {
    std::vector<std::unique_ptr<MusicEffect>> effects;
    // An entry's position is the wave's index, so this list and waveIndices must grow and be
    // cleared together.
    std::vector<std::unique_ptr<MusicNamedItem>> waveNames;
    // Each wave name in lower case to its index, so that a long script's
    // names are found without a walk over all the earlier ones.
    std::unordered_map<std::string, int> waveIndices;
    int layerCount = 0;
};

// Never destroyed, so that layers still alive while the program's statics
// are destroyed find it; the last layer empties it.
SharedTables& Shared() {
    static SharedTables& tables = *new SharedTables;
    return tables;
}

// The index must not be -1, which the cast would turn into a huge unsigned value; PlayWave and
// PlayLoop turn it away first.
std::uint32_t WaveSound(int wave) { return SoundLib::kFirstMusicWave + static_cast<std::uint32_t>(wave); }

}  // namespace

MusicLayer::MusicLayer() { ++Shared().layerCount; }

MusicLayer::~MusicLayer() {
    // Channels still sounding are given back here, as the list that records them dies with the
    // layer. A virtual call in a destructor would not reach a derived class's Stop anyway.
    MusicLayer::Stop();
    SharedTables& shared = Shared();
    if (--shared.layerCount == 0) {
        shared.effects.clear();
        shared.waveNames.clear();
        shared.waveIndices.clear();
    }
}

// Hands out the current volume, not the initial one, so what a script writes lasts only until the
// next Begin. The built-in name is tested first and hides a script variable called "Volume".
float* MusicLayer::GetVariable(std::string_view name, bool forWriting) {
    if (name == "Volume")
        return &m_volume;
    return MusicScope::GetVariable(name, forWriting);
}

int MusicLayer::ParseDeclarations(MngLexer& lexer) {
    lexer.NextToken();
    if (lexer.GetTokenType() != MngTokenType::OpenParen)
        return 1;
    lexer.NextToken();
    if (lexer.GetTokenType() != MngTokenType::Word)
        return 1;
    SetName(lexer.GetTokenText());
    lexer.NextToken();
    if (lexer.GetTokenType() != MngTokenType::CloseParen)
        return 1;
    lexer.NextToken();
    if (lexer.GetTokenType() != MngTokenType::OpenBrace)
        return 1;
    lexer.NextToken();
    // Counts the brace just passed, so the block ends when the count returns to 0: "{ { } }" runs
    // 1, 2, 1, 0.
    int depth = 1;
    for (;;) {
        switch (lexer.GetTokenType()) {
        // The lexer repeats End for ever, so without this case an unclosed block would loop
        // endlessly.
        case MngTokenType::End: return 1;
        case MngTokenType::OpenBrace: ++depth; break;
        case MngTokenType::CloseBrace:
            if (--depth == 0) {
                lexer.NextToken();
                return 0;
            }
            break;
        case MngTokenType::Word:
            if (lexer.GetTokenText() == "Variable") {
                if (const int error = ParseVariable(lexer); error != 0)
                    return error;
                // Skips the step at the bottom of the loop: scanning resumes at the token
                // ParseVariable leaves current, which would otherwise be passed over unseen.
                continue;
            }
            break;
        default: break;
        }
        lexer.NextToken();
    }
}

int MusicLayer::ParseDefinitions(MngLexer& lexer, MusicScope* a, MusicTrack* track) {
    return ParseClauses(lexer, a, track, this, true);
}

int MusicLayer::ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope*, MusicTrack*) {
    if (clause != "Volume")
        return 1;
    lexer.NextToken();
    float volume = 1.0f;
    const int error = lexer.ParseNumberArgument(volume);
    // The number may already be stored when the closing parenthesis is missing, so the volume is
    // set only on success.
    if (error == 0)
        SetInitialVolume(volume);
    return error;
}

// The pointer is borrowed and can be null, so callers test it each time.
SoundManager* MusicLayer::Sound() { return theMusicSoundManager.get(); }

void MusicLayer::ReleaseChannel(int channel) {
    if (SoundManager* sound = Sound())
        sound->StopControlledSound(channel, false);
}

void MusicLayer::Update(float volume, float time, float, float) {
    // Runs before the steering, so that a volume changed by the layer's statements is heard in
    // this same update.
    MusicScope::Update(time);
    SoundManager* sound = Sound();
    // Finished waves are given back in list order; the others are steered.
    auto kept = m_playingWaves.begin();
    // Compacts the list in place: with channels 3, 5 and 7 and 5 finished, 7 moves into the second
    // slot and the erase below cuts the tail. Without a sound manager the list simply empties.
    for (auto& wave : m_playingWaves) {
        if (sound == nullptr || sound->FinishedControlledSound(wave.channel)) {
            ReleaseChannel(wave.channel);
            continue;
        }
        // Only the wave's own factor is stored with it; the layer's and the caller's volumes are
        // multiplied in afresh each time, which is how a fade reaches a wave already playing.
        sound->UpdateControlledSound(wave.channel, ConvertVolume(wave.volume * m_volume * volume),
                                     ConvertPan(wave.pan));
        *kept++ = wave;
    }
    m_playingWaves.erase(kept, m_playingWaves.end());

    // Looks one tick ahead, so a stage due before the next update starts slightly early rather
    // than late.
    const float due = time + kMusicTickSeconds;
    // The negated comparison also returns when the time is NaN, where a plain "greater than" would
    // go on.
    if (m_pendingWaves.empty() || !(m_pendingWaves.front().startTime <= due))
        return;
    m_dueWaves.clear();
    do {
        // pop_heap only moves the earliest stage to the back of the vector; it must be copied and
        // removed from there before the next round.
        std::pop_heap(m_pendingWaves.begin(), m_pendingWaves.end(), DueLater);
        m_dueWaves.push_back(m_pendingWaves.back());
        m_pendingWaves.pop_back();
    } while (!m_pendingWaves.empty() && m_pendingWaves.front().startTime <= due);
    // The heap yields stages by due time; sorting by order restores the sequence in which they
    // were queued.
    if (m_dueWaves.size() > 1)
        std::sort(m_dueWaves.begin(), m_dueWaves.end(),
                  [](const PendingWave& a, const PendingWave& b) { return a.order < b.order; });
    // Tested only after the due stages have left the heap, so that the queue drains even when
    // there is nothing to play them.
    if (sound == nullptr)
        return;
    for (const PendingWave& pending : m_dueWaves) {
        int channel = -1;
        if (sound->PlayControlledSound(WaveSound(pending.wave), channel,
                                       ConvertVolume(pending.volume * m_volume * volume), ConvertPan(pending.pan),
                                       false) == SoundManager::kDone)
            AddPlayingWave(channel, pending.volume, pending.pan);
    }
}

// The standard heap functions keep the greatest element on top, so "later" has to play the part of
// "less". Equal times fall back on the order number, which makes the result definite.
bool MusicLayer::DueLater(const PendingWave& a, const PendingWave& b) {
    if (a.startTime != b.startTime)
        return a.startTime > b.startTime;
    return a.order > b.order;
}

// Waves already playing or waiting are not touched; Stop is what clears them. The volume is set
// last, so the layer starts at its initial volume whatever the earlier steps left there.
void MusicLayer::Begin(float, float time) {
    ResetVariables();
    RunInitialise();
    ResetUpdateTime(time);
    m_volume = m_initialVolume;
}

// Channels are released before the list is cleared, since it is their only record here. Loops from
// PlayLoop are not in it and need StopLoop.
void MusicLayer::Stop() {
    m_pendingWaves.clear();
    for (const PlayingWave& wave : m_playingWaves)
        ReleaseChannel(wave.channel);
    m_playingWaves.clear();
}

int MusicLayer::GetWaveIndex(std::string_view name) {
    SharedTables& shared = Shared();
    // The size is read before the name is added, so it is the new entry's index. Kick, Snare and
    // KICK in turn give 0, 1 and 0, and the first spelling is the one kept.
    const auto [found, added] =
        shared.waveIndices.try_emplace(LowerCaseAscii(name), static_cast<int>(shared.waveNames.size()));
    if (added) {
        auto entry = std::make_unique<MusicNamedItem>();
        entry->SetName(std::string(name));
        shared.waveNames.push_back(std::move(entry));
    }
    return found->second;
}

// The -1 for an unknown name is also what PlayWave takes as "no effect", so passing the result
// straight on plays the wave plain.
int MusicLayer::FindEffect(std::string_view name) {
    const auto& effects = Shared().effects;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (EqualNoCaseAscii(effects[i]->GetName(), name))
            return static_cast<int>(i);
    }
    return -1;
}

// The effect is built outside the table, so a failed parse adds nothing and shifts no index.
int MusicLayer::ParseEffect(MngLexer& lexer) {
    auto effect = std::make_unique<MusicEffect>();
    if (const int error = effect->Parse(lexer); error != 0)
        return error;
    Shared().effects.push_back(std::move(effect));
    return 0;
}

std::size_t MusicLayer::GetWaveNameCount() { return Shared().waveNames.size(); }
std::size_t MusicLayer::GetEffectCount() { return Shared().effects.size(); }
int MusicLayer::GetLayerCount() { return Shared().layerCount; }

void MusicLayer::PlayWave(float volume, float time, float beatLength, int wave, int effect) {
    if (wave == -1)
        return;
    SoundManager* sound = Sound();
    if (effect == -1) {
        int channel = -1;
        // The channel is recorded with a factor of 1, not with the product used here, because
        // Update multiplies both volumes in again.
        if (sound != nullptr && sound->PlayControlledSound(WaveSound(wave), channel, ConvertVolume(volume * m_volume),
                                                           0, false) == SoundManager::kDone)
            AddPlayingWave(channel, 1.0f, 0.0f);
        return;
    }
    auto& effects = Shared().effects;
    if (effect < 0 || static_cast<std::size_t>(effect) >= effects.size())
        return;
    // The effect is shared between layers and holds the cursor of the walk, so the walk is
    // finished within this call.
    MusicEffect& chosen = *effects[static_cast<std::size_t>(effect)];
    if (!chosen.Begin(beatLength))
        return;
    float stageVolume = 0.0f;
    float pan = 0.0f;
    float delay = 0.0f;
    // The result can be ignored, as Begin has just reported at least one stage.
    chosen.NextStage(stageVolume, pan, delay);
    int channel = -1;
    if (sound != nullptr &&
        sound->PlayControlledSound(WaveSound(wave), channel, ConvertVolume(stageVolume * m_volume * volume),
                                   ConvertPan(pan), false) == SoundManager::kDone)
        AddPlayingWave(channel, stageVolume, pan);
    // A stage's delay is the gap to the next one: at time 10, delays of 0.5, 0.25 and 1 start the
    // stages at 10, 10.5 and 10.75, and the last delay has no effect.
    float start = time + delay;
    const float horizon = time + kPendingHorizonSeconds;
    while (chosen.NextStage(stageVolume, pan, delay)) {
        if (start > horizon || !ScheduleWave(wave, stageVolume, pan, start))
            break;
        start += delay;
    }
}

bool MusicLayer::ScheduleWave(int wave, float volume, float pan, float startTime) {
    if (m_pendingWaves.size() >= kMaxPendingWaves)
        return false;
    // A stage whose time is not a number (delays of opposite infinities)
    // starts at the next update, as a due one.
    if (std::isnan(startTime))
        startTime = -std::numeric_limits<float>::infinity();
    // The order number keeps rising for the layer's whole life, so no two waiting stages tie.
    // push_heap must follow at once, as it expects the new element at the back of a valid heap.
    m_pendingWaves.push_back({wave, volume, pan, startTime, m_nextOrder++});
    std::push_heap(m_pendingWaves.begin(), m_pendingWaves.end(), DueLater);
    return true;
}

void MusicLayer::AddPlayingWave(int channel, float volume, float pan) {
    if (channel != -1)
        m_playingWaves.push_back({channel, volume, pan});
}

// The volume is used as given, without the layer's own, and the channel is not recorded. The
// caller has to keep it for UpdateLoop and StopLoop.
int MusicLayer::PlayLoop(float volume, int wave, float pan) {
    SoundManager* sound = Sound();
    if (wave == -1 || sound == nullptr)
        return -1;
    int channel = -1;
    if (sound->PlayControlledSound(WaveSound(wave), channel, ConvertVolume(volume), ConvertPan(pan), true) !=
        SoundManager::kDone)
        return -1;
    return channel;
}

void MusicLayer::UpdateLoop(float volume, int channel, float pan) {
    if (SoundManager* sound = Sound())
        sound->UpdateControlledSound(channel, ConvertVolume(volume), ConvertPan(pan));
}

void MusicLayer::StopLoop(int channel) {
    if (SoundManager* sound = Sound())
        sound->StopControlledSound(channel, true);
}

int MusicLayer::ConvertVolume(float volume) {
    // A negative or NaN factor would make the root NaN: the floor.
    if (!(volume >= 0.0f))
        return kVolumeFloor;
    if (volume >= 1.0f)
        return 0;
    // Linear in the square root of the factor: 0.25 has the root 0.5, which scales to -2500, and
    // the floor minus that gives -2500. A factor of 0 gives the floor itself.
    const float scaled = static_cast<float>(kVolumeFloor * std::sqrt(static_cast<double>(volume)));
    const long rounded = std::lrint(scaled);
    return static_cast<int>(std::clamp<long>(kVolumeFloor - rounded, kVolumeFloor, 0));
}

int MusicLayer::ConvertPan(float pan) {
    if (std::isnan(pan))
        return 0;
    const float scaled = pan * static_cast<float>(kPanScale);
    // Clamped before rounding, because an infinite or huge value would not fit the integer lrint
    // returns. A pan of 0.5 gives 5000 and one of -2 gives -10000.
    const double clamped = std::clamp<double>(scaled, -kPanScale, kPanScale);
    return static_cast<int>(std::lrint(clamped));
}
