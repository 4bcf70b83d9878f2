// Writes the demo game's generated files into its folders:
//   omb_demo_content DEMO_DIR
// (DEMO_DIR is content/demo of the source tree; the files are kept there.)
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/demo_content/HandSprite.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: omb_demo_content DEMO_DIR\n";
        return 2;
    }
    const std::filesystem::path images = std::filesystem::path(argv[1]) / "Images";
    std::filesystem::create_directories(images);
    std::ofstream out(images / "hand.s16", std::ios::binary);
    out << demo_content::MakeHandSprite();
    return out ? 0 : 1;
}
