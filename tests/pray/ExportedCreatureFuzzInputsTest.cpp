// Every kept input of the exported creature fuzz target, read again.
#include <gtest/gtest.h>

#include "fuzz/ExportedCreatureFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

// "creature" is a creature chunk the engine wrote; it is only read here,
// since the faculties' archive forms change as they grow.
TEST(ExportedCreatureFuzzInputs, HistoryListsAndCreatureChunksAreReadOrRefusedSafely) {
    ExpectKeptFuzzInputs("exported_creature",
                         {
                             {"history", ""},
                             {"history-not-monikers", "The creature's history list names a moniker that is no moniker"},
                             {"creature", ""},
                             {"negative-count", "The creature's history list holds a negative count"},
                             {"outside-moniker", "The creature's history list names a moniker"},
                             {"null-creature", "The exported creature file's creature chunk holds no creature"},
                             {"body-part-with-two-owners", "OBQ0017"},
                         },
                         exported_creature_fuzz::ReadInput);
}
