// The music file's container reader over arbitrary bytes: every input ends
// read or refused with MngFile::MngException, never a crash or a read past
// its end.
#include "fuzz/MngFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mng_fuzz::ReadMngFile(data, size);
    return 0;
}
