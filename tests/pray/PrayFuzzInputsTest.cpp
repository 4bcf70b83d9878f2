// Every kept input of the two resource-file fuzz targets, read again.
#include <gtest/gtest.h>

#include "fuzz/PrayFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

// Two tables pair the name of a kept input with the text expected when its target runs on it. Each
// test hands ExpectKeptFuzzInputs the target's name, its table and the harness function to run, so
// an input that starts to fail in another way shows up as a different text.
TEST(PrayFuzzInputs, ReaderMeetsEveryKeptFileSafely) {
    ExpectKeptFuzzInputs(
        "pray_reader",
        {
            {"good", ""},
            {"cut-header", ""},
            {"negative-stored", "Chunk not found in PrayManager::GetChunk - a"},  // the scan dropped the file
            {"huge-size", "Data size mismatch after decompress"},
            {"past-end", "File to short in PrayManager::GetChunk (Reading uncompressed Data)"},
            {"tag-overrun", "StringIntGroup::StringIntGroup"},
        },
        pray_fuzz::ReadPrayInput);
}

// The texts expected here keep their trailing newline, so a change to the wording or the line
// ending of a builder message needs the same change in its row.
TEST(PrayFuzzInputs, BuilderMeetsEveryKeptSourceSafely) {
    ExpectKeptFuzzInputs("pray_source",
                         {
                             {"agent", ""},
                             {"comments", ""},
                             {"bad-type", "Offending token was ABCDE on line 0\n"},
                             {"folder", "Oh dear, couldn't open the file :(\n"},
                             {"control", "Error on line 1. Unreadable character where an item should begin\n"},
                             {"unclosed", "Unexpected end of file processing comment :(\n"},
                         },
                         pray_fuzz::BuildPraySource);
}
