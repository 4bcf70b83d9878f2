// Every kept input of the wave readers' fuzz target, read again here.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fuzz/WaveFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

// Hands the shared checker six kept inputs by name, each paired with a string, format_tag_3 with
// the method name SoundManager::OpenSound, then removes any dialog handler so that none carries
// over into later tests.
TEST(WaveFuzzInputs, WavesAreReadOrRefused) {
    ExpectKeptFuzzInputs("wave_file",
                         {{"good", ""},
                          {"data_length_past_end", ""},
                          {"music_one_wave", ""},
                          {"format_tag_3", "SoundManager::OpenSound"},
                          {"cut_in_header", ""},
                          {"music_offset_past_end", ""}},
                         wave_fuzz::ReadInput);
    theErrorMessageHandler().SetDialog(nullptr);
}
