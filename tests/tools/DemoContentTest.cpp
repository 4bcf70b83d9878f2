// The demo game's generated files are the generator's output, byte for byte:
// whoever changes the generator writes them again (omb_demo_content).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/demo_content/HandSprite.h"

TEST(DemoContent, TheHandSpriteIsTheGeneratorsOutput) {
    std::ifstream in(OMB_SOURCE_DIR "/content/demo/Images/hand.s16", std::ios::binary);
    ASSERT_TRUE(in) << "run omb_demo_content on content/demo";
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, demo_content::MakeHandSprite());
}
