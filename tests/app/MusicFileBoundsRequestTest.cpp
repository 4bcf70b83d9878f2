// A music file made to hold the engine's memory, played by a world: an
// effect of 40,000 stages, each a hundred million seconds after the one
// before, and another of 40,000 stages a second apart, both played at every
// update. The track the metaroom names comes back with the saved world, and
// the stages its layers hold stay within their limit while it plays, before
// the save and after the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "sound/MusicLayer.h"
#include "sound/MusicManager.h"
#include "support/EngineRequestSuite.h"
#include "support/MngFileWriter.h"
#include "support/SpriteWriter.h"
#include "support/WaveWriter.h"

using engine_game::DemoGame;
namespace fs = std::filesystem;

namespace {

constexpr int kStages = 40000;

std::string ManyStages(const std::string& stage) {
    std::string stages;
    for (int i = 0; i < kStages; ++i)
        stages += stage;
    return stages;
}

class MusicFileBounds : public engine_game::EngineRequestSuite<MusicFileBounds> {
protected:
    static void SetUpTestSuite() {
        StartEngine("OmbMusicBounds", [](DemoGame& demo) {
            const fs::path sounds = demo.Folder("Sounds");
            const std::string wave = ConstantWave(100, 2205);
            // The music the engine starts with, without which it plays none.
            std::ofstream(sounds / "music.mng", std::ios::binary)
                << mng_writer::MusicFile("Track(Calm) { LoopLayer(L) { Wave(calm) } }", {wave});
            const std::string script = "Effect(Far) { " + ManyStages("Stage { Delay(100000000) } ") +
                                       "}\nEffect(Near) { " + ManyStages("Stage { Delay(1) } ") +
                                       "}\nTrack(Far) { FadeIn(0) "
                                       "AleotoricLayer(F) { Effect(Far) Interval(0) Voice { Wave(w) } } "
                                       "AleotoricLayer(N) { Effect(Near) Interval(0) Voice { Wave(w) } } }";
            std::ofstream(sounds / "far.mng", std::ios::binary) << mng_writer::MusicFile(script, {wave});
            std::ofstream(demo.Folder("Backgrounds") / "meadow.blk", std::ios::binary)
                << sprite_writer::MakeBlk(1, 1, 1, {sprite_writer::Filled(128, 128, 0x4210)});
        });
    }

    // The stages the playing track's layers hold, each no more than the
    // limit; -1 while the track does not play.
    static long HeldStages() {
        const MusicTrack* track = theMusicManager ? theMusicManager->GetCurrentTrack() : nullptr;
        if (track == nullptr || track->GetName() != "Far")
            return -1;
        long held = 0;
        for (const auto& layer : track->GetLayers()) {
            EXPECT_LE(layer->GetPendingWaveCount(), MusicLayer::kMaxPendingWaves) << layer->GetName();
            held += static_cast<long>(layer->GetPendingWaveCount());
        }
        return held;
    }

    // Plays ticks, answering the most stages held on the way; the track
    // must be playing by the end of the first 40 (two music choices).
    static long Play(int ticks) {
        long most = -1;
        for (int tick = 0; tick < ticks; ++tick) {
            Step(1);
            most = std::max(most, HeldStages());
            if (tick == 40) {
                EXPECT_GE(most, 0) << "the track the metaroom names does not play";
            }
        }
        return most;
    }
};

}  // namespace

TEST_F(MusicFileBounds, ATrackOfManyStagesHoldsNoMoreThanItsLimitWhilePlayingAndAfterALoad) {
    Output("wrld \"far\" load \"far\"");
    for (int tick = 0; tick < 50 && Output("outs wnam") != "far"; ++tick)
        Step(1);
    ASSERT_EQ(Output("outs wnam"), "far");
    Output(
        "mapk mapd 1000 700 setv va00 addm 0 0 800 600 \"meadow\" setv va01 addr va00 0 800 0 0 500 500 "
        "mmsc 400 300 \"far.mng\\\\Far\" meta va00 0 0 0");
    ASSERT_EQ(Output("outs mmsc 400 300"), "far.mng\\Far");

    // The near stages fill the second layer to its limit; the far ones are
    // never kept.
    const long bound = static_cast<long>(MusicLayer::kMaxPendingWaves);
    EXPECT_EQ(Play(200), bound);
    EXPECT_EQ(theMusicManager->GetCurrentTrack()->FindLayer("F")->GetPendingWaveCount(), 0u);

    const fs::path archive = demo->Folder("Worlds") / "far" / "TheWorldAndEverythingInIt";
    Output("save");
    for (int tick = 0; tick < 50 && !fs::exists(archive); ++tick)
        Step(1);
    ASSERT_TRUE(fs::exists(archive));
    Output("setv game \"loaded\" 1 load \"far\"");
    for (int tick = 0; tick < 50 && Output("outv game \"loaded\"") != "0"; ++tick)
        Step(1);
    ASSERT_EQ(Output("outs wnam outv game \"loaded\" outs mmsc 400 300"), "far0far.mng\\Far");

    EXPECT_LE(Play(200), bound);
    EXPECT_GE(HeldStages(), 0);
}
