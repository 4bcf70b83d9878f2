// Exported creature files over untrusted input: the history list (counts,
// monikers, histories and their events) and the archived creature.
#include <cstddef>
#include <cstdint>

#include "fuzz/ExportedCreatureFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    exported_creature_fuzz::ReadInput(data, size);
    return 0;
}
