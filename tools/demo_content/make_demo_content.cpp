// Writes the demo game's generated files into the folders of a game
// directory:
//   omb_demo_content DEMO_DIR
// Images: hand.s16 (the pointer), ball.s16, button.s16, Chars.s16 (the
// font), egg.s16, fruit.s16, vendor.s16 and progress.s16 (the loading and
// saving indicator), and the creatures' body-part sprites (A00a.C16 ...);
// Body Data: their attachment files (A00a.ATT ...); Genetics: the creatures' genomes; Backgrounds: demo.blk; Sounds:
// bonk.wav, clik.wav, plop.wav, chp0.wav to chp7.wav and music.mng. (The
// hand and the indicator are also kept in content/demo, where tests compare
// them with this output.)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/demo_content/BackgroundScene.h"
#include "tools/demo_content/BallSprite.h"
#include "tools/demo_content/ButtonSprite.h"
#include "tools/demo_content/CreatureSprites.h"
#include "tools/demo_content/DemoGenome.h"
#include "tools/demo_content/DemoMusic.h"
#include "tools/demo_content/DemoSounds.h"
#include "tools/demo_content/FontSprite.h"
#include "tools/demo_content/HandSprite.h"
#include "tools/demo_content/LifeSprites.h"
#include "tools/demo_content/ProgressSprite.h"

namespace {

bool WriteFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    out.close();
    if (!out)
        std::cerr << "omb_demo_content: cannot write " << (folder / name).string() << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: omb_demo_content DEMO_DIR\n";
        return 2;
    }
    namespace dc = demo_content;
    const std::filesystem::path demo = argv[1];
    const std::filesystem::path images = demo / "Images", sounds = demo / "Sounds";
    bool ok = WriteFile(images, "hand.s16", dc::MakeHandSprite());
    ok = WriteFile(images, "ball.s16", dc::MakeBallSprite()) && ok;
    ok = WriteFile(images, "button.s16", dc::MakeButtonSprite()) && ok;
    ok = WriteFile(images, "Chars.s16", dc::MakeFontSprite()) && ok;
    ok = WriteFile(demo / "Backgrounds", "demo.blk", dc::MakeBackground()) && ok;
    ok = WriteFile(sounds, "bonk.wav", dc::MakeBonk()) && ok;
    ok = WriteFile(sounds, "clik.wav", dc::MakeClick()) && ok;
    ok = WriteFile(sounds, "plop.wav", dc::MakePlop()) && ok;
    ok = WriteFile(sounds, "music.mng", dc::MakeMusicFile()) && ok;
    for (int k = 0; k < dc::kChirps; ++k)
        ok = WriteFile(sounds, "chp" + std::to_string(k) + ".wav", dc::MakeChirp(k)) && ok;
    ok = WriteFile(images, "egg.s16", dc::MakeEggSprite()) && ok;
    ok = WriteFile(images, "fruit.s16", dc::MakeFruitSprite()) && ok;
    ok = WriteFile(images, "vendor.s16", dc::MakeVendorSprite()) && ok;
    ok = WriteFile(images, "progress.s16", dc::MakeProgressSprite()) && ok;
    for (const dc::genome::GenomeFile& file : dc::genome::GenomeFiles())
        ok = WriteFile(demo / "Genetics", file.name, dc::genome::MakeGenome(file.tint).File()) && ok;
    // Both sexes of the one genus; ages past the last drawn find its files.
    for (int genusSexDigit : {0, 4})
        for (int age = 0; age < dc::creature::kAges; ++age)
            for (int part = 0; part < dc::creature::kPartCount; ++part) {
                const dc::creature::PartFiles files = dc::creature::MakePart(part, genusSexDigit, age);
                const std::string token = dc::creature::Token(part, genusSexDigit, age);
                ok = WriteFile(images, token + ".C16", files.sprite) && ok;
                ok = WriteFile(demo / "Body Data", token + ".ATT", files.attachments) && ok;
            }
    return ok ? 0 : 1;
}
