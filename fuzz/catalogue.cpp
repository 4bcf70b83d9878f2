// Feeds arbitrary bytes to the catalogue reader: every input must end in a
// loaded catalogue or a Catalogue::Err, never a crash.
#include "common/Catalogue.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    Catalogue catalogue;
    try {
        catalogue.ReadStream(stream, "fuzz.catalogue");
    } catch (const Catalogue::Err&) {
    }
    // Lookups over whatever was read, including tags left unfinished.
    for (const char* tag : {"a", "b", "TAG", ""}) {
        try {
            if (catalogue.TagPresent(tag)) {
                const int count = catalogue.GetTagCount(tag);
                for (int i = -1; i <= count && i < 8; ++i)
                    catalogue.Get(tag, i);
            }
        } catch (const Catalogue::Err&) {
        }
    }
    return 0;
}
