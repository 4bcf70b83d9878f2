// Feeds arbitrary bytes to the readers of .blk sprite files: every input must
// end in a gallery or a refusal, never a read past the file's end.
#include "fuzz/SpriteFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sprite_fuzz::ReadInput(SpriteFileKind::Tiles, data, size);
    return 0;
}
