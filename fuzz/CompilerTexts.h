#pragma once
// The compiler's error texts for the fuzz targets that compile scripts, with
// conversions, so that the formatting runs as in the engine.
#include <string>

#include "fuzz/CatalogueTexts.h"

namespace fuzz_texts {

// The compiler's texts.
inline void ReadCompilerTexts() {
    ReadTagIfAbsent("orderiser",
                    "\"m0\" \"m1\" \"m2\" \"m3\" \"m4\" \"m5\" \"m6\" \"m7\" \"m8\" \"m9\"\n"
                    "\"%s (at \\\"%s\\\")\"\n"
                    "\"The label %s is not defined.\"\n"
                    "\"m12\" \"m13\" \"m14\" \"m15\" \"m16\" \"m17\" \"m18\" \"m19\" \"m20\" \"m21\"\n");
}

}  // namespace fuzz_texts
