// The demo game's generated files: the kept hand is the generator's output,
// byte for byte (whoever changes the generator writes it again with
// omb_demo_content); every file the generator writes is one the engine's
// readers take whole, and the music's tracks play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "display/SpriteFileFormat.h"
#include "sound/SoundLib.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"
#include "tools/demo_content/BackgroundScene.h"
#include "tools/demo_content/BallSprite.h"
#include "tools/demo_content/ButtonSprite.h"
#include "tools/demo_content/DemoMusic.h"
#include "tools/demo_content/DemoSounds.h"
#include "tools/demo_content/FontSprite.h"
#include "tools/demo_content/HandSprite.h"

namespace {

std::uint16_t U16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1])
                                                                                 << 8);
}

// The peak of a WAV file's 16-bit samples after its 44-byte header.
int Peak(const std::string& wave) {
    int peak = 0;
    for (std::size_t at = 44; at + 2 <= wave.size(); at += 2)
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(U16(wave, at)))));
    return peak;
}

}  // namespace

TEST(DemoContent, TheHandSpriteIsTheGeneratorsOutput) {
    std::ifstream in(OMB_SOURCE_DIR "/content/demo/Images/hand.s16", std::ios::binary);
    ASSERT_TRUE(in) << "run omb_demo_content on content/demo";
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, demo_content::MakeHandSprite());
}

TEST(DemoContent, SpriteFilesPassTheEnginesCheckWithTheirImages) {
    struct Case {
        const char* name;
        SpriteFileKind kind;
        std::string bytes;
        int images;
    };
    const Case cases[] = {
        {"ball.s16", SpriteFileKind::Plain, demo_content::MakeBallSprite(), 12},
        {"button.s16", SpriteFileKind::Plain, demo_content::MakeButtonSprite(), 4},
        {"Chars.s16", SpriteFileKind::Plain, demo_content::MakeFontSprite(), 126 - 32 + 1},
        {"demo.blk", SpriteFileKind::Tiles, demo_content::MakeBackground(), 7 * 5},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const SpriteFileVerdict verdict = CheckSpriteFile(c.kind, data, c.bytes.size());
        EXPECT_TRUE(verdict.IsUsable()) << c.name << ": " << verdict.reason;
        EXPECT_EQ(U16(c.bytes, 0), 1) << c.name << " is not flagged 565";
        const std::size_t countAt = c.kind == SpriteFileKind::Tiles ? 8 : 4;
        EXPECT_EQ(U16(c.bytes, countAt), c.images) << c.name;
    }
    // The background covers the metaroom the Bootstrap makes: 7 x 5 tiles.
    const std::string background = demo_content::MakeBackground();
    EXPECT_EQ(U16(background, 4) * 128, demo_content::kSceneWidth);
    EXPECT_EQ(U16(background, 6) * 128, demo_content::kSceneHeight);
}

TEST(DemoContent, SoundsAreAudibleWaveFiles) {
    const std::string sounds[] = {demo_content::MakeBonk(),  demo_content::MakeClick(), demo_content::MakePlop(),
                                  demo_content::MakeDrone(), demo_content::MakeBell(),  demo_content::MakeHarp()};
    for (const std::string& wave : sounds) {
        EXPECT_TRUE(SoundLib::HasWaveFileHeader(wave));
        EXPECT_EQ(U16(wave, 22), 1);   // mono
        EXPECT_EQ(U16(wave, 34), 16);  // 16-bit
        EXPECT_GT(Peak(wave), 5000);
        EXPECT_LT(Peak(wave), 16000);  // room for several at once
    }
}

// The metaroom's track and the busy one both play from the generated music
// file, as the engine would play them.
TEST(DemoContent, TheMusicFilesTracksPlay) {
    const TempDir dir;
    dir.Write("music.mng", demo_content::MakeMusicFile());
    for (const char* track : {"Calm", "Busy"}) {
        const std::string wave = dir / (std::string(track) + ".wav");
        const ombtool_run::Result result = ombtool_run::Run("mng render --mood 0.2 --threat 0.5 '" +
                                                            (dir / "music.mng") + "' " + track + " 6 '" + wave + "'");
        ASSERT_EQ(result.status, 0) << track << ": " << result.err;
        EXPECT_EQ(result.err, "") << track;
        std::ifstream in(wave, std::ios::binary);
        const std::string rendered((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_GT(Peak(rendered), 500) << track << " is silent";
    }
}
