// A photograph of a creature taken by script: every part's image where the
// body places it, in the draw order of its view, recoloured through its
// pigment genes, over a plain background; the part files on disk stay as
// they were written. The picture is kept as a golden photograph.
//
// OMB_REWRITE_GOLDEN=1 rewrites the golden photograph under tests/fixtures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/CreatureBodyFiles.h"
#include "support/EngineGame.h"
#include "support/InProcessGame.h"

using engine_game::DemoGame;
using engine_game::RunRequestTool;
using engine_game::ToolResult;

namespace cbf = creature_body_files;
namespace fs = std::filesystem;

namespace {

// The photograph: 96 x 96 centred on (500, 270), around a creature whose
// lower foot stands at (500, 300); its box is (488, 242) - (520, 300).
constexpr int kCentreX = 500, kCentreY = 270, kSize = 96;
constexpr int kLeft = kCentreX - kSize / 2, kTop = kCentreY - kSize / 2;
// Where the body's images may lie; everything else is background.
constexpr int kBodyLeft = 470, kBodyTop = 230, kBodyRight = 540, kBodyBottom = 310;
constexpr std::uint16_t kBackground = 0x2104;
constexpr int kTile = 128;
// The photograph file's header: flags, count, then offset, width, height.
constexpr std::size_t kHeaderSize = 14;

const std::string kGoldenPath = std::string(OMB_FIXTURES_DIR) + "/display/creature-photograph.z";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pixels of an uncompressed one-image photograph, empty when the file
// is not one of kSize x kSize.
std::vector<std::uint16_t> PhotographPixels(const fs::path& path) {
    const std::string bytes = ReadBytes(path);
    std::vector<std::uint16_t> pixels;
    if (bytes.size() != kHeaderSize + kSize * kSize * 2u)
        return pixels;
    for (std::size_t at = kHeaderSize; at + 1 < bytes.size(); at += 2)
        pixels.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                                    static_cast<unsigned char>(bytes[at + 1]) << 8));
    return pixels;
}

// Kept deflated: the picture is mostly background.
std::string Deflated(const std::vector<std::uint16_t>& pixels) {
    uLongf size = compressBound(static_cast<uLong>(pixels.size() * 2));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(pixels.data()),
              static_cast<uLong>(pixels.size() * 2), 9);
    packed.resize(size);
    return packed;
}

std::vector<std::uint16_t> ReadGolden() {
    const std::string packed = ReadBytes(kGoldenPath);
    std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kSize * kSize));
    uLongf size = static_cast<uLongf>(pixels.size() * 2);
    if (packed.empty() ||
        uncompress(reinterpret_cast<Bytef*>(pixels.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK ||
        size != pixels.size() * 2)
        pixels.clear();
    return pixels;
}

class CreaturePhotograph : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<DemoGame>("OmbCreaturePhoto" + std::to_string(getpid()));
        cbf::WriteBody(game->Folder("Images"), game->Folder("Body Data"), game->Folder("Overlay Data"));
        cbf::WriteFile(game->Folder("Images") / "blob.s16",
                       sprite_writer::MakeS16(1, {sprite_writer::Filled(10, 10, 1)}));
        GeneWriter genes = cbf::WalkingGenome();
        cbf::Pigment(genes, 2, 60);
        genes.WriteTo(game->Folder("Genetics") / "g.gen");
        const std::vector<sprite_writer::Image> tiles(48, sprite_writer::Filled(kTile, kTile, kBackground));
        cbf::WriteFile(game->Folder("Backgrounds") / "plain.blk", sprite_writer::MakeBlk(1, 8, 6, tiles));
        engine = engine_game::StartInProcess(*game);
    }
    std::string Output(const std::string& script) {
        const ToolResult result = RunRequestTool(*game, "execute\n" + script);
        EXPECT_EQ(result.exitCode, 0) << script << "\n" << result.out;
        return result.out;
    }

    std::unique_ptr<DemoGame> game;
    bool engine = false;
};

}  // namespace

TEST_F(CreaturePhotograph, ShowsEveryPartPlacedOrderedAndTintedWithTheFilesUnchanged) {
    ASSERT_TRUE(engine) << game->EngineOutput();
    // The world stands still: the creature stays where MVFT puts it.
    Output(
        "dbg: paws setv game \"engine_creature_template_size_in_mb\" 0 "
        "mapk mapd 10000 10000 setv va00 addm 0 0 1024 768 \"plain\" meta va00 -1 -1 0");
    Output(
        "new: simp 1 1 1 \"blob\" 1 0 500 seta va00 targ gene load va00 1 \"g\" new: crea 4 va00 1 1 1 "
        "kill va00 mvft 500 300");
    Output("snap \"creature\" " + std::to_string(kCentreX) + " " + std::to_string(kCentreY) + " " +
           std::to_string(kSize) + " " + std::to_string(kSize) + " 100");
    const std::vector<std::uint16_t> pixels =
        PhotographPixels(game->Folder("Worlds") / "Startup" / "Images" / "creature.s16");
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSize * kSize));

    // Background only outside the body's area; the parts' own colours
    // nowhere, for every part is recoloured.
    int bodyPixels = 0, strays = 0, untinted = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::uint16_t p = pixels[static_cast<std::size_t>(y * kSize + x)];
            const int wx = kLeft + x, wy = kTop + y;
            const bool inBody = wx >= kBodyLeft && wx < kBodyRight && wy >= kBodyTop && wy < kBodyBottom;
            if (!inBody)
                strays += p != kBackground;
            else
                bodyPixels += p != kBackground;
            for (int part = 0; part < cbf::kPartCount; ++part)
                untinted += p == cbf::ColourOf(part);
        }
    EXPECT_EQ(strays, 0);
    EXPECT_GT(bodyPixels, 1000);
    EXPECT_EQ(untinted, 0);
    for (int part = 0; part < cbf::kPartCount; ++part)
        EXPECT_EQ(ReadBytes(game->Folder("Images") / (cbf::Token(part) + ".C16")), cbf::PartSprite(part)) << part;

    if (const char* rewrite = std::getenv("OMB_REWRITE_GOLDEN"); rewrite && std::string(rewrite) == "1")
        std::ofstream(kGoldenPath, std::ios::binary) << Deflated(pixels);
    const std::vector<std::uint16_t> golden = ReadGolden();
    ASSERT_EQ(golden.size(), pixels.size()) << "no golden photograph at " << kGoldenPath;
    int differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        differing += pixels[i] != golden[i];
    EXPECT_EQ(differing, 0);
}
