// Every kept input of the music file's fuzz targets, read again here.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fuzz/MngFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

// Each pair is a kept input and the error expected from it, with empty text for an input that
// reads through. The errors are given only as far as the part refused; the full message goes on to
// the size of the file.
TEST(MngFuzzInputs, ContainerInputsAreReadOrRefused) {
    ExpectKeptFuzzInputs(
        "mng_file",
        {{"one_wave.mng", ""},
         {"empty_script.mng", ""},
         {"script_length_max.mng", "MngFile::ReadScript: the script block (offset 12, length 4294967295)"},
         {"script_offset_past_end.mng", "MngFile::ReadScript: the script block (offset 13, length 0)"},
         {"short_header.mng", "MngFile::MngFile: the header (12 bytes)"}},
        mng_fuzz::ReadMngFile);
}

// Here the expected text is an error number, since the parser reports by number and not by naming
// a block.
TEST(MngFuzzInputs, ScriptInputsParseOrStopAtTheirError) {
    ExpectKeptFuzzInputs("mng_script",
                         {{"scope.txt", ""},
                          {"nested_call.txt", "error 41"},
                          {"unterminated.txt", "error 37"},
                          {"qualified.txt", "error 45"},
                          {"tokens.txt", "error 3"}},
                         mng_fuzz::ParseMusicScript);
}

// These inputs go through playing as well as parsing, so they form a set of their own beside the
// parse-only scripts.
TEST(MngFuzzInputs, WholeScriptsLoadAndPlayOrStopAtTheirError) {
    ExpectKeptFuzzInputs(
        "mng_music", {{"tracks.txt", ""}, {"layer_left_undefined.txt", "error 100"}, {"second_pass.txt", "error 29"}},
        mng_fuzz::PlayMusicScript);
}
