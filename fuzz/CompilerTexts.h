#pragma once
// The compiler's error texts for the fuzz targets that compile scripts, with
// conversions, so that the formatting runs as in the engine.
#include <sstream>
#include <string>

#include "common/Catalogue.h"

namespace fuzz_texts {

// Reads one tag into the catalogue unless it is there already (a test
// program may have read the real catalogue, or another harness, first).
inline void ReadTagIfAbsent(const char* tag, const std::string& entries) {
    if (theCatalogue().TagPresent(tag))
        return;
    std::istringstream stream(std::string("TAG \"") + tag + "\"\n" + entries);
    theCatalogue().ReadStream(stream, "fuzz.catalogue");
}

// The compiler's texts.
inline void ReadCompilerTexts() {
    ReadTagIfAbsent("orderiser",
                    "\"m0\" \"m1\" \"m2\" \"m3\" \"m4\" \"m5\" \"m6\" \"m7\" \"m8\" \"m9\"\n"
                    "\"%s (at \\\"%s\\\")\"\n"
                    "\"The label %s is not defined.\"\n"
                    "\"m12\" \"m13\" \"m14\" \"m15\" \"m16\" \"m17\" \"m18\" \"m19\" \"m20\" \"m21\"\n");
}

}  // namespace fuzz_texts
