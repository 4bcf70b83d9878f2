// The reader's index of objects by address: every address entered is found
// at its position across the table's growth, erased addresses are gone
// while the ones hashed past them stay found, and an erased slot is used
// again without losing anything.
#include "common/ObjectIndex.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Addresses 16 bytes apart, as objects of one pool would lie.
const void* Address(std::vector<long double>& block, std::size_t i) { return &block[i]; }

}  // namespace

TEST(ObjectIndex, EntersFindsAndErasesAcrossGrowth) {
    constexpr std::size_t kObjects = 5000;
    std::vector<long double> block(2 * kObjects);
    ObjectIndex index;
    EXPECT_EQ(index.Find(Address(block, 0)), ObjectIndex::npos);  // empty
    EXPECT_FALSE(index.Erase(Address(block, 0)));
    for (std::size_t i = 0; i < kObjects; ++i)
        index.Insert(Address(block, i), i);
    EXPECT_EQ(index.Size(), kObjects);
    for (std::size_t i = 0; i < kObjects; ++i)
        ASSERT_EQ(index.Find(Address(block, i)), i) << i;
    EXPECT_EQ(index.Find(Address(block, kObjects)), ObjectIndex::npos);
    EXPECT_EQ(index.Find(nullptr), ObjectIndex::npos);

    // Every third erased; the rest still found, whatever lay past them.
    for (std::size_t i = 0; i < kObjects; i += 3)
        EXPECT_TRUE(index.Erase(Address(block, i)));
    EXPECT_FALSE(index.Erase(Address(block, 0)));
    for (std::size_t i = 0; i < kObjects; ++i)
        ASSERT_EQ(index.Find(Address(block, i)), i % 3 == 0 ? ObjectIndex::npos : i) << i;

    // Erased addresses come back with new positions, new ones join, and a
    // second entry of an address moves it rather than doubling it.
    for (std::size_t i = 0; i < kObjects; i += 3)
        index.Insert(Address(block, i), i + 1);
    for (std::size_t i = kObjects; i < 2 * kObjects; ++i)
        index.Insert(Address(block, i), i);
    index.Insert(Address(block, 1), 7);
    EXPECT_EQ(index.Size(), 2 * kObjects);
    for (std::size_t i = 0; i < 2 * kObjects; ++i) {
        const std::size_t expected = i == 1 ? 7 : (i < kObjects && i % 3 == 0) ? i + 1 : i;
        ASSERT_EQ(index.Find(Address(block, i)), expected) << i;
    }

    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(Address(block, 1)), ObjectIndex::npos);
    index.Insert(Address(block, 1), 1);
    EXPECT_EQ(index.Find(Address(block, 1)), 1u);
}
