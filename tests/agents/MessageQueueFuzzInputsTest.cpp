// Every kept input of the message-queue fuzz target is read here by the same
// harness; the seed is the harness's own well-formed queue.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz/MessageQueueFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(MessageQueueFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    const std::string seed = message_queue_fuzz::Seed();
    std::ifstream in(OMB_FIXTURES_DIR "/fuzz/message_queue/seed", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), seed)
        << "the kept seed is the harness's own";
    EXPECT_EQ(message_queue_fuzz::ReadInput(reinterpret_cast<const unsigned char*>(seed.data()), seed.size()), "");
    ExpectKeptFuzzInputs("message_queue", {{"seed", ""}}, message_queue_fuzz::ReadInput);
    EXPECT_TRUE(machine_archive_fuzz::Live().empty());
}
