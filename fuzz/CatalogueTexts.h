#pragma once
// The catalogue texts a fuzz target needs, read only where the catalogue
// has none of its own: a test program that replays the kept inputs may have
// read the real catalogue, or another harness's texts, first.
#include <sstream>
#include <string>

#include "common/Catalogue.h"

namespace fuzz_texts {

// entries: the tag's texts, each quoted, as in a catalogue file.
inline void ReadTagIfAbsent(const char* tag, const std::string& entries) {
    if (theCatalogue().TagPresent(tag))
        return;
    std::istringstream stream(std::string("TAG \"") + tag + "\"\n" + entries);
    theCatalogue().ReadStream(stream, "fuzz.catalogue");
}

}  // namespace fuzz_texts
