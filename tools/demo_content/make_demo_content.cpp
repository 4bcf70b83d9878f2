// Writes the demo game's generated files into the folders of a game
// directory:
//   omb_demo_content DEMO_DIR
// Images: hand.s16 (the pointer), ball.s16, button.s16 and Chars.s16 (the
// font); Backgrounds: demo.blk; Sounds: bonk.wav, clik.wav, plop.wav and
// music.mng. (The hand is also kept in content/demo, where a test compares
// it with this output.)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/demo_content/BackgroundScene.h"
#include "tools/demo_content/BallSprite.h"
#include "tools/demo_content/ButtonSprite.h"
#include "tools/demo_content/DemoMusic.h"
#include "tools/demo_content/DemoSounds.h"
#include "tools/demo_content/FontSprite.h"
#include "tools/demo_content/HandSprite.h"

namespace {

bool WriteFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) std::cerr << "omb_demo_content: cannot write " << (folder / name).string() << "\n";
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
    return ok ? 0 : 1;
}
