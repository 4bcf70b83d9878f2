#pragma once
// The part of a track that makes sound. A layer plays waves of the current
// music file on controlled channels of the music sound manager and keeps
// steering their volume and pan while they sound, so that the track's
// volume, its fades and the script's statements act on waves already
// playing. The effect table and the wave-name list are shared by every layer
// and emptied when the last layer goes, so each music file's waves and
// effects are numbered from 0.
//
// Volumes are factors (1 full), pans -1 (left) to 1 (right), times seconds
// of the music clock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sound/MusicEffect.h"
#include "sound/MusicScope.h"

class MusicTrack;
class SoundManager;

class MusicLayer : public MusicScope {
public:
    // The effect stages one layer keeps waiting. A real effect waits a few
    // stages per play; a music file made to hold more (many stages, played
    // without a pause) would otherwise grow the engine's memory for as long
    // as its track plays. A play whose stages would pass the limit drops the
    // rest of them.
    static constexpr std::size_t kMaxPendingWaves = 1024;
    // A stage due further ahead than this is dropped, with the stages after
    // it: no echo waits that long, and a stage of a far future would only
    // hold its place in the limit.
    static constexpr float kPendingHorizonSeconds = 600.0f;

    MusicLayer();
    ~MusicLayer() override;

    // "Volume" (exact case) for reading and writing, then the variables.
    float* GetVariable(std::string_view name, bool forWriting) override;
    // The first pass: the name, then the whole block, declaring every
    // "Variable" met at any depth. Entered with the layer keyword current.
    virtual int ParseDeclarations(MngLexer& lexer);
    // The second pass over the block; a is the manager.
    virtual int ParseDefinitions(MngLexer& lexer, MusicScope* a, MusicTrack* track);
    // One tick: the statements, steering and removal of playing waves, and
    // the effect stages that are due.
    virtual void Update(float volume, float time, float beatLength, float beatCount);
    virtual void Begin(float volume, float time);
    // Silences the layer at once.
    virtual void Stop();

    // The wave's index; a name met for the first time (ignoring case) is
    // given the next one.
    static int GetWaveIndex(std::string_view name);
    // The first effect of that name (ignoring case); -1 when none.
    static int FindEffect(std::string_view name);
    // A top-level "Effect" block, added to the table on success.
    static int ParseEffect(MngLexer& lexer);
    static std::size_t GetWaveNameCount();
    static std::size_t GetEffectCount();
    static int GetLayerCount();

    // Plays wave now, alone (effect -1) or through the effect's stages.
    void PlayWave(float volume, float time, float beatLength, int wave, int effect);
    // Keeps a stage waiting; false, keeping nothing, when the layer holds
    // kMaxPendingWaves already.
    bool ScheduleWave(int wave, float volume, float pan, float startTime);
    // Keeps steering channel, unless it is -1.
    void AddPlayingWave(int channel, float volume, float pan);
    // The channel of wave looping; -1 when nothing plays.
    int PlayLoop(float volume, int wave, float pan);
    void UpdateLoop(float volume, int channel, float pan);
    // Gives a loop's channel back with a fade.
    void StopLoop(int channel);

    // To the sound manager's hundredths of a decibel, -5000 to 0 (negative
    // and NaN factors give the floor).
    static int ConvertVolume(float volume);
    // To the sound manager's pan, -10000 to 10000 (NaN gives the centre).
    static int ConvertPan(float pan);

    std::size_t GetPendingWaveCount() const { return m_pendingWaves.size(); }
    std::size_t GetPlayingWaveCount() const { return m_playingWaves.size(); }
    float GetVolume() const { return m_volume; }

protected:
    // "Volume", which every layer takes.
    int ParseOwnClause(const std::string& clause, MngLexer& lexer, MusicScope* a, MusicTrack* track) override;
    void SetInitialVolume(float volume) { m_initialVolume = m_volume = volume; }
    // The music sound manager when there is one that plays; null otherwise.
    static SoundManager* Sound();

private:
    struct PendingWave {
        int wave;
        float volume;
        float pan;
        float startTime;
        // Stages due in the same update start in the order they were kept.
        std::uint64_t order;
    };
    // The order of the waiting stages' heap: the earliest due on top.
    static bool DueLater(const PendingWave& a, const PendingWave& b);
    struct PlayingWave {
        int channel;
        float volume;
        float pan;
    };
    // Gives the channel back at once.
    static void ReleaseChannel(int channel);

    // A heap by due time, so that an update looks only at the stages due.
    std::vector<PendingWave> m_pendingWaves;
    std::uint64_t m_nextOrder = 0;
    // The stages an update starts, kept to spare an allocation per update.
    std::vector<PendingWave> m_dueWaves;
    std::vector<PlayingWave> m_playingWaves;
    float m_volume = 1.0f;
    float m_initialVolume = 1.0f;
};
