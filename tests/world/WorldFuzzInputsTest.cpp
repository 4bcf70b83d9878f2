// Every kept input of the world-archive fuzz target is read here by the same
// harness; the seed is the harness's own well-formed world.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/WorldArchiveFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(WorldFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    const std::string seed = world_archive_fuzz::Seed();
    std::ifstream in(OMB_FIXTURES_DIR "/fuzz/world_archive/seed", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The world's unique identifier differs from run to run: the kept seed
    // is compared by what it reads.
    EXPECT_EQ(world_archive_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(seed.data()), seed.size()), "");
    EXPECT_FALSE(kept.empty());
    // Refused after its message queue made an agent that no list of the
    // world held yet: the sanitizers find that agent leaked unless the
    // refusal lets go of it.
    ExpectKeptFuzzInputs("world_archive", {{"seed", ""}, {"refused-after-its-message-queue", "refused"}},
                         world_archive_fuzz::ReadInput);
    EXPECT_EQ(theAgentManager().GetListedCount(), 0u);
}
