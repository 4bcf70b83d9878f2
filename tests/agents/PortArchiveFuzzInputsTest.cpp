// Every kept input of the port-archive fuzz target is read here by the same
// harness; the seed is the harness's own pair of wired bundles.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/PortArchiveFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(PortArchiveFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    const std::string seed = port_archive_fuzz::Seed();
    std::ifstream in(OMB_FIXTURES_DIR "/fuzz/port_archive/seed", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), seed)
        << "the kept seed is the harness's own";
    const port_archive_fuzz::Outcome outcome =
        port_archive_fuzz::Read(reinterpret_cast<const unsigned char*>(seed.data()), seed.size());
    EXPECT_EQ(outcome.refusal, "");
    EXPECT_TRUE(outcome.allRead);
    EXPECT_TRUE(outcome.consistent);
    ExpectKeptFuzzInputs("port_archive", {{"seed", ""}}, port_archive_fuzz::ReadInput);
    EXPECT_TRUE(port_archive_fuzz::Live().empty());
    EXPECT_TRUE(machine_archive_fuzz::Live().empty());
}
