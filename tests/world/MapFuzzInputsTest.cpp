// Every kept input of the map-archive fuzz target is read here by the same
// harness; the seed is the harness's own well-formed map.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/MapFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(MapFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    const std::string seed = map_fuzz::Seed();
    std::ifstream in(OMB_FIXTURES_DIR "/fuzz/map_archive/seed", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), seed)
        << "the kept seed is the harness's own";
    EXPECT_EQ(map_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(seed.data()), seed.size()), "");
    ExpectKeptFuzzInputs("map_archive", {{"seed", ""}}, map_fuzz::ReadInput);
}
