// Feeds arbitrary text to the body's attachment-file reader: every input
// fills the largest table exactly, whatever numbers, signs or other bytes
// it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "creature/body/BodyPartFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // One byte past the table stays as it was: the reader writes no further.
    std::uint8_t table[body_files::kBodyTableSize + 1];
    table[body_files::kBodyTableSize] = 0xA5;
    body_files::ParseAttachments(text, table, body_files::kBodyTableSize);
    if (table[body_files::kBodyTableSize] != 0xA5) std::abort();
    return 0;
}
