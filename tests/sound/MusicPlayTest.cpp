// The music playing tick by tick: tracks' beats and fades, the manager's
// requests and mood, aleatoric layers' voices and effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/OmbrelianArchive.h"
#include "sound/AleotoricLayer.h"
#include "sound/MusicLayer.h"
#include "sound/MusicManager.h"
#include "support/ArchiveBytes.h"
#include "tests/sound/MusicEngineSupport.h"

using music_test::MusicEngine;

namespace {

// A track of one loop refreshed on every update.
std::string LoopTrack(const std::string& name, const std::string& clauses, const std::string& wave = "w") {
    // Each play of such a track starts one sound, so the wave number in sound.started tells which
    // track began. Waves are numbered in script order: a, b and c become 0, 1 and 2.
    return "Track(" + name + ") { " + clauses + " LoopLayer(L) { Wave(" + wave + ") Rate(0) } }\n";
}

}  // namespace

TEST_F(MusicEngine, BeatsAndBarsAreCountedFromTheBeginning) {
    MusicManager& music = Load("Track(T) { FadeIn(0) BeatLength(0.5) BarLength(4) } Track(N) { FadeIn(0) }");
    Start("T");
    struct Count {
        float beat, currentBeat, bars;
        bool operator==(const Count&) const = default;
    };
    std::vector<Count> counts;
    std::vector<int> beatTicks;
    // An update is 0.05 s, so 60 of them cover three seconds. A count is kept when it differs from
    // the last one, together with its tick, so counts becomes the sequence of states passed
    // through.
    for (int tick = 0; tick < 60; ++tick) {
        Run(1);
        auto* track = const_cast<MusicTrack*>(music.GetCurrentTrack());
        const Count now{track->GetBeatCount(), *track->GetVariable("CurrentBeat", false),
                        *track->GetVariable("BarCount", false)};
        if (counts.empty() || !(counts.back() == now)) {
            counts.push_back(now);
            beatTicks.push_back(tick);
        }
    }
    // With four beats to the bar the fourth beat puts CurrentBeat back to 0 and raises BarCount to
    // 1, while GetBeatCount runs on: {4, 0, 1}.
    const std::vector<Count> expected = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 0, 1}, {5, 1, 1}, {6, 2, 1}};
    EXPECT_EQ(counts, expected);
    // About every half second.
    for (std::size_t i = 2; i < beatTicks.size(); ++i)
        EXPECT_NEAR(beatTicks[i] - beatTicks[i - 1], 10, 1);

    // Without a beat length nothing is counted.
    music.RequestTrack("N");
    // T has no FadeOut clause, so ten seconds leave room for its default fade to end before N is
    // current.
    Run(200);
    auto* plain = const_cast<MusicTrack*>(music.GetCurrentTrack());
    ASSERT_EQ(plain->GetName(), "N");
    EXPECT_EQ(plain->GetBeatCount(), 0.0f);
    EXPECT_EQ(*plain->GetVariable("BarCount", false), 0.0f);
}

// The fade spans 40 updates and rises evenly in the factor, not in the converted volume: half way
// the factor is 0.5, which converts to -1464 and not to -2500.
TEST_F(MusicEngine, AFadeInReachesHalfWayAfterHalfItsLengthAndFullAtItsEnd) {
    Load(LoopTrack("T", "FadeIn(2)"));
    Start("T");
    Run(60);
    const std::vector<int> volumes = sound.VolumesOf(0);
    ASSERT_EQ(volumes.size(), 60u);
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end()));
    // Begun at 0: the update at 1 s (tick 19) has half the volume.
    EXPECT_NEAR(volumes[19], -1464, 2);
    for (int tick = 40; tick < 60; ++tick)
        EXPECT_EQ(volumes[tick], 0) << tick;
}

TEST_F(MusicEngine, ANewTrackWaitsForTheOldOneToFadeOutFromWhereItsFadeInStood) {
    Load(LoopTrack("A", "FadeIn(2) FadeOut(4)", "a") + LoopTrack("B", "FadeIn(0)", "b"));
    Start("A");
    Run(20);  // the fade-in has reached a half
    manager->RequestTrack("B");
    Run(60);
    ASSERT_EQ(sound.started.size(), 2u);
    // From a half, a four-second fade-out takes two seconds.
    EXPECT_NEAR(sound.started[1].tick, 20 + 40, 1);
    EXPECT_EQ(sound.started[1].wave, 1);
    const std::vector<int> fading = sound.VolumesOf(0);
    // No jump: from half volume at the request on down.
    EXPECT_NEAR(fading[19], -1464, 2);
    // Four seconds are 80 updates, so one step takes the factor from 0.5 to 0.4875 and the volume
    // down by about 44, inside the bound of 50.
    EXPECT_LT(fading[19] - fading[20], 50);
    EXPECT_TRUE(std::is_sorted(fading.begin() + 20, fading.end(), std::greater<>()));
    EXPECT_EQ(std::string(manager->GetCurrentTrackName()), "B");
}

TEST_F(MusicEngine, RequestsDuringAFadeReplaceTheWaitingTrackOrBringTheFadingOneBack) {
    Load(LoopTrack("A", "FadeIn(0) FadeOut(1)", "a") + LoopTrack("B", "FadeIn(0)", "b") +
         LoopTrack("C", "FadeIn(0)", "c"));
    Start("A");
    Run(5);
    manager->RequestTrack("a");  // the current track, in another case: nothing
    // What stands before the backslash does not make this another track: A plays on and no second
    // sound starts.
    manager->RequestTrack("music.mng\\A");
    Run(5);
    EXPECT_EQ(sound.started.size(), 1u);
    manager->RequestTrack("B");
    Run(5);
    // C takes B's place without restarting A's fade. That began at tick 10 and lasts 20 updates,
    // so C starts near 30; a fade begun anew here would end near 35.
    manager->RequestTrack("C");
    Run(40);
    ASSERT_EQ(sound.started.size(), 2u);
    EXPECT_EQ(sound.started[1].wave, 2);  // C, never B
    EXPECT_NEAR(sound.started[1].tick, 10 + 20, 1);

    manager->RequestTrack("B");
    Run(5);
    manager->RequestTrack("C");  // the fading track itself comes straight back
    Run(1);
    ASSERT_EQ(sound.started.size(), 3u);
    EXPECT_EQ(sound.started[2].wave, 2);
    // The last update run has the number sound.tick - 1, so C came back on the first update after
    // its request. Its loop begins as a new sound; the one that was fading is not taken up again.
    EXPECT_EQ(sound.started[2].tick, sound.tick - 1);
    EXPECT_EQ(std::string(manager->GetCurrentTrackName()), "C");
    EXPECT_EQ(manager->GetFadingTrack(), nullptr);
}

TEST_F(MusicEngine, SilenceFadesOutOnTheNextUpdateAndIsWhatASavedManagerHolds) {
    Load(LoopTrack("A", "FadeIn(0) FadeOut(0.5)"));
    Start("A");
    Run(3);
    // Silence takes two updates to show: after the first A is still the current track, after the
    // second there is none. A's half-second fade, 10 updates, then ends well within the 20 that
    // follow.
    manager->RequestTrack("Silence");
    Run(1);
    EXPECT_NE(manager->GetCurrentTrackName(), nullptr);
    Run(1);
    EXPECT_EQ(manager->GetCurrentTrackName(), nullptr);
    Run(20);
    EXPECT_EQ(manager->GetFadingTrack(), nullptr);
    EXPECT_EQ(sound.faded, std::vector<int>{0});  // the loop was let go
    // A loop with Rate(0) is refreshed on every update, so a layer still running would add to
    // steered.
    const std::size_t steeredBefore = sound.steered.size();
    Run(20);
    EXPECT_EQ(sound.steered.size(), steeredBefore);
    EXPECT_EQ(sound.started.size(), 1u);

    // No update runs between this and Write, so the eased values have not moved and the archive
    // must hold the targets.
    manager->SetMoodAndThreat(0.25f, 0.5f);
    const std::string bytes = archive_bytes::Saved([&](OmbrelianArchive& a) { manager->Write(a); });
    std::string track;
    float values[3] = {};
    std::int32_t version = 0;
    // The reads follow the order Write keeps: version, track name, then three floats, the last two
    // being target mood and threat. Without a current track the name written is Silence.
    archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& a) {
        a.ReadInt32(version);
        a.ReadString(track);
        for (float& v : values)
            a.ReadInt32(v);
        return true;
    });
    EXPECT_EQ(version, 1);
    EXPECT_EQ(track, "Silence");
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 0.25f);
    EXPECT_EQ(values[2], 0.5f);
}

TEST_F(MusicEngine, AReadManagerStartsItsSavedTrackAfterAQuickFade) {
    Load(LoopTrack("A", "FadeIn(0) FadeOut(5)", "a") + LoopTrack("B", "FadeIn(0)", "b"));
    // This manager's B has an empty body. The archive carries the name, and the reading manager
    // starts its own B, loop included.
    MusicManager saved;
    ASSERT_EQ(saved.Parse("Track(B) { }"), nullptr);
    saved.RequestTrack("B");
    saved.Update();
    saved.SetMoodAndThreat(0.5f, 2.0f);
    const std::string bytes = archive_bytes::Saved([&](OmbrelianArchive& a) { saved.Write(a); });

    Start("A");
    Run(10);
    // A's own five-second fade would need 100 updates, so B could not start within the 30 run
    // below; the quick fade takes 20.
    EXPECT_TRUE(archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& a) { return manager->Read(a); }));
    EXPECT_EQ(manager->GetTargetMood(), 0.5f);
    EXPECT_EQ(manager->GetTargetThreat(), 1.0f);
    Run(30);
    ASSERT_EQ(sound.started.size(), 2u);
    EXPECT_NEAR(sound.started[1].tick, 10 + 20, 1);  // one second, not five

    // Version 2 stands where Write puts 1, and Read answers false.
    const std::string other = archive_bytes::Saved([](OmbrelianArchive& a) {
        a.WriteInt32(static_cast<std::int32_t>(2));
        a.WriteString("A");
    });
    EXPECT_FALSE(archive_bytes::ReadBack(other, [&](OmbrelianArchive& a) { return manager->Read(a); }));
}

// Targets are held to 0..1 as they are set, with NaN taken as 0. The eased values follow on
// updates, and not before RequestPlay.
TEST_F(MusicEngine, MoodAndThreatEaseTowardTheirTargetsOnlyWhilePlaying) {
    MusicManager& music = Load("Track(T) { }");
    music.SetMoodAndThreat(2.0f, -1.0f);
    EXPECT_EQ(music.GetTargetMood(), 1.0f);
    EXPECT_EQ(music.GetTargetThreat(), 0.0f);
    music.SetMoodAndThreat(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_EQ(music.GetTargetMood(), 0.0f);
    music.SetMoodAndThreat(1.0f, 1.0f);
    Run(5);
    EXPECT_EQ(music.GetMood(), 0.0f);  // not playing
    music.RequestPlay();
    std::vector<float> moods, threats;
    for (int i = 0; i < 21; ++i) {
        Run(1);
        moods.push_back(music.GetMood());
        threats.push_back(music.GetThreat());
    }
    // Mood gains 0.05 an update and threat twice that, so they reach 1 after about 20 and 10
    // updates. Entries 19 and 9 go unchecked, since repeated float additions may fall just short
    // there; one update later the value stands exactly on the target.
    EXPECT_LT(moods[18], 1.0f);
    EXPECT_EQ(moods[20], 1.0f);
    EXPECT_LT(threats[8], 1.0f);
    EXPECT_EQ(threats[10], 1.0f);
}

TEST_F(MusicEngine, StatementsSeeTheEasedMoodAndSteerTheLoop) {
    Load(
        "Variable(seen, 0) Update { seen = Mood }\n"
        "Track(T) { FadeIn(0) LoopLayer(L) { Wave(w) Rate(0) Update { Volume = Mood } } }");
    manager->SetMoodAndThreat(0.25f, 0);
    Start("T");
    // Five updates bring the mood to 0.25 and the easing stops exactly there, so the exact
    // comparison holds. The layer's statement reads the same mood, and a volume of 0.25 converts
    // to -2500.
    Run(10);
    EXPECT_EQ(*manager->GetVariable("seen", false), 0.25f);
    // Asked for with writing in mind, the built-in Mood answers null.
    EXPECT_EQ(manager->GetVariable("Mood", true), nullptr);
    EXPECT_EQ(sound.VolumesOf(0).back(), -2500);
}

TEST_F(MusicEngine, AnEchoPlaysTheWaveAgainOneBeatLaterAtHalfVolume) {
    Load(
        "Effect(Echo) { Stage { } Stage { Volume(0.5) Pan(-0.5) } }\n"
        "Track(T) { FadeIn(0) BeatLength(0.5) AleotoricLayer(L) { Effect(Echo) Interval(100) Voice { Wave(w) } } }");
    Start("T");
    Run(30);
    ASSERT_EQ(sound.started.size(), 2u);
    EXPECT_EQ(sound.started[0].tick, 0);
    EXPECT_EQ(sound.started[0].volume, 0);
    EXPECT_EQ(sound.started[0].pan, 0);
    EXPECT_FALSE(sound.started[0].loop);
    EXPECT_NEAR(sound.started[1].tick, 10, 1);
    EXPECT_EQ(sound.started[1].volume, -1464);
    EXPECT_EQ(sound.started[1].pan, -5000);
}

TEST_F(MusicEngine, StagesFollowTheirDelaysInSecondsOrBeatsAndAnEmptyEffectPlaysNothing) {
    Load(
        "Effect(Three) { Stage { Delay(0.5) } Stage { TempoDelay(2) } Stage { } }\n"
        "Effect(Empty) { }\n"
        "Track(T) { FadeIn(0) BeatLength(0.25) AleotoricLayer(L) { Effect(Three) Interval(100) Voice { Wave(w) } } "
        "AleotoricLayer(M) { Effect(Empty) Interval(100) Voice { Wave(v) } } }");
    // Delay(0.5) of the first stage puts the second at 0.5 s, and TempoDelay(2) of the second puts
    // the third two beats later, at 1 s.
    Start("T");
    Run(40);
    EXPECT_EQ(sound.started.size(), 3u);
    // Wave w is 0 and v is 1, so this also shows that layer M, whose effect has no stages, started
    // nothing.
    for (const auto& s : sound.started)
        EXPECT_EQ(s.wave, 0);
    const std::vector<int> ticks = sound.StartTicks();
    EXPECT_EQ(ticks[0], 0);
    EXPECT_NEAR(ticks[1], 10, 1);  // half a second
    EXPECT_NEAR(ticks[2], 20, 1);  // two beats of a quarter second
}

TEST_F(MusicEngine, AnIntervalLayerPlaysEveryTwoSecondsNeverTheSameVoiceTwiceRunning) {
    Load(
        "Track(T) { FadeIn(0) AleotoricLayer(L) { Interval(2) Voice { Wave(a) } Voice { Wave(b) } "
        "Voice { Wave(c) } } }");
    Start("T");
    // Thirty seconds at one play every 40 updates make about 15 plays.
    Run(20 * 30);
    const auto& started = sound.started;
    ASSERT_GE(started.size(), 14u);
    std::set<int> waves;
    for (std::size_t i = 1; i < started.size(); ++i) {
        EXPECT_NEAR(started[i].tick - started[i - 1].tick, 40, 1);
        EXPECT_NE(started[i].wave, started[i - 1].wave) << i;
        waves.insert(started[i].wave);
    }
    EXPECT_EQ(waves.size(), 3u);
}

TEST_F(MusicEngine, VoiceIntervalsAndTheLayersIntervalSetByAVoice) {
    // The first voice's statements set the layer's interval to 4 from its
    // next play on; the second waits its own 0.5 seconds.
    Load(
        "Track(T) { FadeIn(0) AleotoricLayer(L) { Interval(1) "
        "Voice { Wave(a) Condition(Equals(Interval, 1), 1, 1) Update { Interval = 4 } } "
        "Voice { Wave(b) Condition(Equals(Interval, 4), 1, 1) Interval(0.5) } "
        "Voice { Wave(c) Condition(Equals(Interval, 4), 1, 1) } } }");
    // Equals gives 1 when its arguments match, and a Condition holds while its value lies between
    // the two bounds. So a can play while Interval is 1; once it has set 4, b and c remain, and as
    // no voice plays twice running they take turns.
    Start("T");
    Run(200);
    ASSERT_GE(sound.started.size(), 4u);
    EXPECT_EQ(sound.started[0].wave, 0);
    // After a: the old interval, 1 s (due on the update whose end reaches
    // it); then b and c alternate with 0.5 s and 4 s.
    EXPECT_EQ(sound.started[1].tick - sound.started[0].tick, 18);
    for (std::size_t i = 2; i < sound.started.size(); ++i) {
        const auto& before = sound.started[i - 1];
        // Wave 1 is b with its own 0.5 s, 10 updates; c has no interval and waits the layer's 4 s,
        // 80 updates.
        EXPECT_NEAR(sound.started[i].tick - before.tick, before.wave == 1 ? 10 : 80, 1) << i;
    }
}

TEST_F(MusicEngine, BeatSynchronisedLayersPlayOnTheirBeats) {
    struct Case {
        const char* clauses;
        std::vector<int> ticks;  // approximate start ticks in the first 2.5 s
    };
    // In the last row a play falls due every half beat while beats are counted whole. The plays
    // after the first are due at counts 0.5, 1, 1.5 and 2: beat one lets two of them through, on
    // updates 18 and 19, and beat two the next two. Without a beat length the first play has no
    // successor, and a negative BeatSynch gives no play.
    const Case cases[] = {
        // Beats are counted on the updates whose end passes them.
        {"BeatLength(0.5) AleotoricLayer(L) { BeatSynch(2) Voice { Wave(a) } }", {0, 18, 38}},
        {"AleotoricLayer(L) { BeatSynch(2) Voice { Wave(a) } }", {0}},
        {"BeatLength(0.5) AleotoricLayer(L) { BeatSynch(-1) Voice { Wave(a) } }", {}},
        {"BeatLength(1) AleotoricLayer(L) { BeatSynch(0.5) Voice { Wave(a) } }", {0, 18, 19, 38, 39}},
    };
    for (const Case& c : cases) {
        // The recorder outlives the managers, so its list and clock are put back to let the ticks
        // of each case count from 0.
        sound.started.clear();
        sound.tick = 0;
        Load(std::string("Track(T) { FadeIn(0) ") + c.clauses + " }");
        Start("T");
        Run(50);
        const std::vector<int> ticks = sound.StartTicks();
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.clauses;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1) << c.clauses;
    }
}

TEST_F(MusicEngine, AConditionOnMoodHoldsFromTheUpdateWhoseEasedMoodReachesIt) {
    // Mood is 0.50 on the tenth update and 0.55 on the eleventh; 0.52 lies between, clear of
    // rounding. Updates that find no voice to play must not use up the interval, or the next try
    // would come 100 s later.
    Load("Track(T) { FadeIn(0) AleotoricLayer(L) { Interval(100) Voice { Wave(a) Condition(Mood, 0.52, 1) } } }");
    manager->SetMoodAndThreat(1, 0);
    Start("T");
    Run(30);
    ASSERT_EQ(sound.started.size(), 1u);
    EXPECT_EQ(sound.started[0].tick, 10);  // the eleventh update: mood 0.55
}

TEST_F(MusicEngine, ALayerLeftPartlyDefinedByAFailedLoadStillChoosesAmongItsVoices) {
    auto music = std::make_unique<MusicManager>();
    // The unknown word follows both voices, so the parse fails inside a layer that already holds
    // two finished ones.
    EXPECT_NE(music->Parse("Track(T) { FadeIn(0) AleotoricLayer(L) { Voice { Wave(a) } Voice { Wave(b) } Bogus } }"),
              nullptr);
    manager = std::move(music);
    Start("T");
    Run(60);
    // A play a second (the default interval) from the first update on.
    EXPECT_EQ(sound.started.size(), 4u);
}

TEST_F(MusicEngine, FinishedWavesAreGivenBackAndStoppingCutsTheRest) {
    Load("Track(T) { FadeIn(0) FadeOut(0) AleotoricLayer(L) { Interval(0.5) Voice { Wave(a) } } } Track(U) { }");
    Start("T");
    Run(11);
    ASSERT_EQ(sound.started.size(), 2u);
    sound.finished.push_back(0);
    Run(1);
    EXPECT_EQ(sound.stopped, std::vector<int>{0});
    // FadeOut(0) leaves no time to fade, so the change of track cuts sound 1 within one update, by
    // a stop.
    manager->RequestTrack("U");
    Run(1);
    EXPECT_EQ(sound.stopped, (std::vector<int>{0, 1}));
    EXPECT_TRUE(sound.faded.empty());
}

// An effect of many stages played without a pause: a layer keeps no stage
// due beyond the horizon and never more than its limit, however long the
// track plays, while the first stage of every play still sounds.
TEST_F(MusicEngine, ALayerKeepsNoFarStageAndNoMoreStagesThanItsLimit) {
    struct Case {
        const char* name;
        std::string stage;
        std::size_t stages;
        std::size_t keptAtMost;
        std::size_t keptAtLeast;
    };
    const std::string nearHorizon = std::to_string(MusicLayer::kPendingHorizonSeconds - 1.0f);
    const std::string pastHorizon = std::to_string(MusicLayer::kPendingHorizonSeconds + 1.0f);
    // Delays add up along a play, so with Delay(1) the last stages are due thousands of seconds
    // on. In the third row each play leaves one stage waiting, hence about 60 after 60 updates. In
    // the last row the plays offer more than the limit, so the count has to end at the limit
    // itself.
    const std::vector<Case> cases = {
        {"far stages", "Stage { Delay(100000000) }", 5000, 0, 0},
        {"one stage past the horizon", "Stage { Delay(" + pastHorizon + ") }", 2, 0, 0},
        {"one stage within it", "Stage { Delay(" + nearHorizon + ") }", 2, 60, 59},
        {"many near stages", "Stage { Delay(1) }", 5000, MusicLayer::kMaxPendingWaves, MusicLayer::kMaxPendingWaves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string effect = "Effect(Many) { ";
        for (std::size_t i = 0; i < c.stages; ++i)
            effect += c.stage + " ";
        Load(effect + "}\nTrack(T) { FadeIn(0) AleotoricLayer(L) { Effect(Many) Interval(0) Voice { Wave(w) } } }");
        sound.started.clear();
        Start("T");
        const MusicLayer* layer = nullptr;
        std::size_t most = 0;
        for (int tick = 0; tick < 60; ++tick) {
            Run(1);
            layer = manager->GetCurrentTrack()->GetLayers().front().get();
            most = std::max(most, layer->GetPendingWaveCount());
        }
        EXPECT_LE(most, c.keptAtMost);
        EXPECT_GE(layer->GetPendingWaveCount(), c.keptAtLeast);
        // Every update played, and the first stage of each play sounded.
        EXPECT_GE(sound.started.size(), 60u);
    }
}

// The waiting stages are kept by due time, so an update takes only the due
// ones; those due in one update start in the order they were kept, as a
// plain list would start them.
TEST_F(MusicEngine, StagesStartByTheirTimesAndThoseDueTogetherInTheOrderKept) {
    // The due times run 0, 1, 0.5 and 0.5: Delay(-0.5) of the second stage sets the third half a
    // second before it, and Delay(0) puts the fourth beside the third. The differing volumes tell
    // the stages apart, so the order of starting can be read from them.
    Load(
        "Effect(Back) { Stage { Delay(1) } Stage { Volume(0.5) Delay(-0.5) } Stage { Volume(0.25) Delay(0) } "
        "Stage { Volume(0) } }\n"
        "Track(T) { FadeIn(0) AleotoricLayer(L) { Effect(Back) Interval(100) Voice { Wave(w) } } }");
    Start("T");
    Run(40);
    ASSERT_EQ(sound.started.size(), 4u);
    // Now; a second on; half a second on, twice, in the order played.
    EXPECT_EQ(sound.started[0].tick, 0);
    EXPECT_EQ(sound.started[0].volume, 0);
    EXPECT_NEAR(sound.started[1].tick, 10, 1);
    EXPECT_EQ(sound.started[1].volume, -2500);
    EXPECT_EQ(sound.started[2].tick, sound.started[1].tick);
    EXPECT_EQ(sound.started[2].volume, -5000);
    EXPECT_NEAR(sound.started[3].tick, 20, 1);
    EXPECT_EQ(sound.started[3].volume, -1464);
}
