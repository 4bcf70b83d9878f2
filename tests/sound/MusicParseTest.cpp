// Music scripts as the manager loads them: which scripts load, the wave and
// effect tables the layers share, and the conversions of volume and pan.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "sound/LoopLayer.h"
#include "sound/MusicLayer.h"
#include "sound/MusicManager.h"
#include "tests/sound/MusicEngineSupport.h"

using music_test::MusicEngine;

// The expected volumes fit 5000 * (sqrt(factor) - 1) with the factor first held to 0..1: 0.5 gives
// 5000 * (0.7071 - 1) = -1464, 0.25 gives -2500, and 2 counts as 1 and gives 0. Pan is linear,
// 10000 per unit, held to -10000..10000.
TEST(MusicLayerConversion, VolumesAndPansInTheSoundManagersUnits) {
    struct Case {
        float factor;
        int volume;
    };
    // NaN compares false with every number, so a plain clamp can let it through. The tables fix
    // what it becomes: the floor for a volume, the centre for a pan.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Case volumes[] = {{1, 0},         {0.5f, -1464}, {0.25f, -2500}, {0, -5000},        {2, 0},
                            {-0.5f, -5000}, {nan, -5000},  {infinity, 0},  {-infinity, -5000}};
    for (const Case& c : volumes)
        EXPECT_EQ(MusicLayer::ConvertVolume(c.factor), c.volume) << c.factor;
    const Case pans[] = {{0.5f, 5000}, {-2, -10000}, {2, 10000}, {0, 0}, {-0.25f, -2500}, {nan, 0}, {infinity, 10000}};
    for (const Case& c : pans)
        EXPECT_EQ(MusicLayer::ConvertPan(c.factor), c.volume) << c.factor;
}

// Parse answers null when the whole script was taken. Several rows pair up to fix one rule: stage
// fails where Stage loads, yet Effect(echo) finds Echo; an effect must be defined before the layer
// or voice that names it; CurrentBeat and Mood can be assigned once a Variable clause declares
// them, and not before.
TEST_F(MusicEngine, ScriptsLoadOrFailAsTheirClausesAllow) {
    struct Case {
        const char* script;
        bool loads;
    };
    const Case cases[] = {
        {"", true},
        {"Effect(Empty) { }", true},
        {"Effect(E) { Stage { Volume(0.2) Volume(0.8) } Stage { } }", true},
        {"Effect(E) { stage { } }", false},
        {"Effect(E) { Stage { Pan(random(0, 1)) } }", false},
        {"Variable(x, 0) Effect(E) { Stage { Pan(Random(x, 1)) } }", false},
        {"Effect(E) { Stage { Delay(1) TempoDelay(Random(3, 1)) } }", true},
        {"Effect(Echo) { } Track(T) { AleotoricLayer(L) { Effect(echo) Voice { Effect(Echo) } } }", true},
        {"Track(T) { AleotoricLayer(L) { Effect(Echo) } } Effect(Echo) { }", false},
        {"Track(T) { AleotoricLayer(L) { Voice { Effect(Echo) } } }", false},
        {"Track(T) { AleotoricLayer(L) { Voice { Variable(v, 1) } } }", false},
        {"Track(T) { Update { CurrentBeat = 1 } }", false},
        {"Track(T) { Variable(CurrentBeat, 0) Update { CurrentBeat = 1 } }", true},
        {"Track(T) { Update { volume = 1 } }", false},
        {"Track(T) { Update { Volume = 0.5 BeatLength = Add(BeatLength, 1) } }", true},
        {"Track(T) { LoopLayer(Bass) { Wave(w) } AleotoricLayer(bass) { } }", true},
        {"Track(T) { LoopLayer(Bass) { Interval(1) } }", false},
        {"Track(T) { LoopLayer(L) { } Update { Volume = L_Volume } }", true},
        {"Track(T) { AleotoricLayer(L) { Voice { Volume(1)) Wave(a) } } }", true},
        {"Track(T) { AleotoricLayer(L) { Voice { Volume(1) Wave(a) } } }", false},
        {"Track(T) { AleotoricLayer(L) { Voice { Condition(Mood, 0.5, 1) Interval(Random(1, 3)) } } }", true},
        {"Track(T) { AleotoricLayer(L) { Voice { Condition(Mood, x, 1) } } }", false},
        {"Track(T) { AleotoricLayer(L) { Variable(n, 0) Voice { Update { n = 1 Interval = 4 } } } }", true},
        {"Update { Mood = 1 }", false},
        {"Variable(Mood, 0) Update { Mood = Threat }", true},
        {"Track(T) { Tempo(1) }", false},
        {"Track(T) { ", false},
        {"Track(U) { } Track(T) { } Track(V) { LoopLayer(L) { Wave(w) } }", true},
        {"Track(T) { } Track(X) { }", true},
        {"Track(T) { } Track(Y) { } Track(Y) { Volume(1) }", true},
        {"Track(T) { } Stray", false},
    };
    for (const Case& c : cases) {
        // Destroyed before the next script is parsed. The effect table is shared by the layers,
        // and the row that names Echo ahead of its definition has to fail although the row before
        // it defined an Echo.
        MusicManager music;
        EXPECT_EQ(music.Parse(c.script) == nullptr, c.loads) << c.script;
    }
}

TEST_F(MusicEngine, AFailedParseAnswersWhereItStopped) {
    const char* text = "Track(T) { } Track(T) { Bogus(1) }";
    MusicManager music;
    // The answer points into the caller's own text, so it is compared as an address. It stands
    // just behind the unknown word Bogus, at its bracket.
    EXPECT_EQ(music.Parse(text), text + std::string(text).find("(1)"));
    // What the passes built stays: both tracks, the first defined twice.
    EXPECT_EQ(music.GetTracks().size(), 2u);
}

TEST_F(MusicEngine, WaveNamesAreNumberedInTheOrderMetAndTheTablesEmptyWithTheLastLayer) {
    // Drum is met first and gets 0, Bass gets 1, and the drum of track U is Drum again: three Wave
    // clauses make two names.
    MusicManager& music = Load(
        "Effect(Echo) { Stage { } }\n"
        "Track(T) { FadeIn(0) LoopLayer(A) { Wave(Drum) } AleotoricLayer(B) { Voice { Wave(Bass) } } }\n"
        "Track(U) { LoopLayer(C) { Wave(drum) } }");
    EXPECT_EQ(MusicLayer::GetWaveNameCount(), 2u);
    EXPECT_EQ(MusicLayer::GetWaveIndex("DRUM"), 0);
    EXPECT_EQ(MusicLayer::GetWaveIndex("bass"), 1);
    EXPECT_EQ(MusicLayer::FindEffect("ECHO"), 0);
    Start("u");
    Run(1);
    ASSERT_EQ(sound.started.size(), 1u);
    EXPECT_EQ(sound.started[0].wave, 0);
    EXPECT_TRUE(sound.started[0].loop);
    EXPECT_EQ(sound.started[0].volume, -5000);  // layers begin at the floor
    (void)music;
    // The layers go with their manager, and the last one to go empties the shared tables.
    manager.reset();
    EXPECT_EQ(MusicLayer::GetLayerCount(), 0);
    EXPECT_EQ(MusicLayer::GetWaveNameCount(), 0u);
    EXPECT_EQ(MusicLayer::FindEffect("Echo"), -1);
    // The loop was let go with a fade.
    EXPECT_EQ(sound.faded, std::vector<int>{0});
}

// The second body is written into the first Y, which gets its fade-in of 3 seconds. The second
// entry stays in the list with the default of 2, and a lookup by name finds the first.
TEST_F(MusicEngine, TracksOfOneNameAreDefinedIntoTheFirst) {
    MusicManager& music = Load("Track(Y) { } Track(y) { Volume(0.5) FadeIn(3) }");
    ASSERT_EQ(music.GetTracks().size(), 2u);
    EXPECT_EQ(music.GetTracks()[0]->GetFadeIn(), 3.0f);
    EXPECT_EQ(music.GetTracks()[1]->GetFadeIn(), 2.0f);
    EXPECT_EQ(music.FindTrack("Y"), music.GetTracks()[0].get());
}
