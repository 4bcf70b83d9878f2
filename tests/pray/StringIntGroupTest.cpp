// Tag blocks: their bytes, their maps, and blocks that run past their data.
#include <gtest/gtest.h>

#include <sstream>

#include "LargestAllocation.h"
#include "pray/StringIntGroup.h"
#include "support/PrayFileWriter.h"

namespace {

std::string Saved(const StringIntGroup& group) {
    std::ostringstream out(std::ios::binary);
    group.SaveToStream(out);
    return out.str();
}

// Reads one block from the start of the bytes. An exception from the constructor passes through,
// which the refusal tests rely on.
StringIntGroup Read(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    return StringIntGroup(in);
}

// Text puts a four-byte length before the bytes, so Text("a") is five bytes long.
std::string I(std::int32_t v) { return PrayFileWriter::Int32(v); }
std::string Text(const std::string& t) { return I(static_cast<std::int32_t>(t.size())) + t; }

}  // namespace

TEST(StringIntGroup, BytesOfABlock) {
    // An empty group still writes both record counts, four zero bytes each.
    EXPECT_EQ(Saved(StringIntGroup()), std::string(8, '\0'));
    StringIntGroup group;
    group.SetInt("A", 1);
    group.SetString("B", "xy");
    // The integers come first: their count, then key length, key and value for each. The texts
    // follow in the same way, with a length before each value too.
    const std::string expected = I(1) + I(1) + "A" + I(1) + I(1) + I(1) + "B" + I(2) + "xy";
    EXPECT_EQ(Saved(group), expected);
    EXPECT_EQ(Saved(Read(expected)), expected);
}

TEST(StringIntGroup, ReadingKeepsTheLaterRecordAndWritesInKeyOrder) {
    // The integer "b" comes twice, as 2 and then 9, so 9 stays and the count written back falls
    // from 3 to 2.
    const std::string stored = I(3) + Text("b") + I(2) + Text("a") + I(1) + Text("b") + I(9) +  //
                               I(2) + Text("b") + Text("bee") + Text("a") + Text("ay");
    const StringIntGroup group = Read(stored);
    EXPECT_EQ(Saved(group),
              I(2) + Text("a") + I(1) + Text("b") + I(9) + I(2) + Text("a") + Text("ay") + Text("b") + Text("bee"));
    // A key names an integer and a text of its own.
    std::int32_t number = -1;
    std::string text = "unchanged";
    EXPECT_TRUE(group.GetInt("a", number));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(group.GetString("a", text));
    EXPECT_EQ(text, "ay");
    // A missing key answers false and leaves the caller's variable as it was.
    EXPECT_FALSE(group.GetInt("c", number));
    EXPECT_FALSE(group.GetString("c", text));
    EXPECT_EQ(number, 1);
    EXPECT_EQ(text, "ay");
}

TEST(StringIntGroup, KeysAndTextsHoldAnyBytes) {
    StringIntGroup group;
    // The lengths are given because a string made from a bare literal would end at its first zero
    // byte.
    const std::string key("k\0\xff", 3), value("\0\n\x80", 3);
    group.SetString(key, value);
    group.SetInt(key, -7);
    group.SetInt(key, 7);  // replaced
    const StringIntGroup back = Read(Saved(group));
    std::string text;
    std::int32_t number = 0;
    EXPECT_TRUE(back.GetString(key, text));
    EXPECT_EQ(text, value);
    EXPECT_TRUE(back.GetInt(key, number));
    EXPECT_EQ(number, 7);
    // Counts of 0 or below hold nothing; lengths of 0 or below give empty texts.
    EXPECT_EQ(Saved(Read(I(-3) + I(-1))), std::string(8, '\0'));
    // The one integer has a key length of -5, read as an empty key; its value 4 is kept and the
    // length is written back as 0.
    EXPECT_EQ(Saved(Read(I(1) + I(-5) + I(4) + I(0))), I(1) + I(0) + I(4) + I(0));
}

TEST(StringIntGroup, BlocksRunningPastTheirDataAreRefusedWithoutLargeAllocations) {
    // The first three end before a count or value they need; the others claim lengths or counts
    // far beyond the bytes that follow.
    const std::string cases[] = {
        "",
        I(0),
        I(1) + Text("a"),
        I(1) + I(0x7FFFFFF0) + "a",
        I(0x7FFFFFFF) + I(0) + I(0),
        I(0) + I(1) + Text("k") + I(0x7FFFFFFF) + "short",
        I(0) + I(0x10000000) + std::string(64, 'x'),
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        // Reset just before the read, so that allocations made earlier in the loop do not count.
        largest_allocation::Reset();
        EXPECT_THROW(Read(bytes), StringIntGroup::TagBlockException);
        EXPECT_LT(largest_allocation::Largest(), 4096u);
    }
}

// Real records, as many as a block may hold and one more, of either kind.
TEST(StringIntGroup, BlocksOfMoreRecordsThanABlockMayHoldAreRefused) {
    for (bool texts : {false, true}) {
        for (std::int32_t count : {StringIntGroup::kMostRecords, StringIntGroup::kMostRecords + 1}) {
            SCOPED_TRACE(std::to_string(count) + (texts ? " texts" : " integers"));
            std::string records = I(count);
            // Each key is the four bytes of i, so no two records share a key and merge.
            for (std::int32_t i = 0; i < count; ++i)
                records += Text(I(i)) + (texts ? Text("") : I(i));
            const std::string bytes = texts ? I(0) + records : records + I(0);
            if (count > StringIntGroup::kMostRecords) {
                EXPECT_THROW(Read(bytes), StringIntGroup::TagBlockException);
                continue;
            }
            std::int32_t value = -1;
            // The last key is found as an integer only in the integer block; for texts, what
            // matters is that the read does not throw.
            EXPECT_EQ(Read(bytes).GetInt(I(count - 1), value), !texts);
        }
    }
}

TEST(StringIntGroup, ReadsFromTheStreamPosition) {
    StringIntGroup group;
    group.SetInt("n", 5);
    std::istringstream in("skip" + Saved(group) + "after", std::ios::binary);
    in.ignore(4);
    const StringIntGroup back(in);
    std::int32_t n = 0;
    EXPECT_TRUE(back.GetInt("n", n));
    EXPECT_EQ(n, 5);
    // The block must take its own bytes and no more, or "after" would come out shortened.
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "after");
}
