/*
 * Checks MD5 digests against known values and across different ways of splitting the input, then
 * the identifiers made in groups of five characters. Generating an identifier also moves the
 * shared random seed, whereas formatting depends just on the 16 digest bytes, which lets the last
 * test use hand-made digests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>

#include "common/MD5.h"
#include "common/Random.h"
#include "common/UniqueIdentifier.h"

TEST(MD5, DigestsOfTheRfcTestSuite) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(MD5HexDigest(text), digest) << '"' << text << '"';
}

TEST(MD5, PiecesOfAnyLengthGiveTheDigestOfTheWhole) {
    std::string text;
    // The cast keeps the low 8 bits, so i = 7 gives 259 - 256 = 3. The text thus holds zero bytes
    // and values above 127, which must count like the others.
    for (int i = 0; i < 300; ++i)
        text.push_back(static_cast<char>(i * 37));
    unsigned char whole[16];
    MD5Context context;
    MD5Init(context);
    MD5Update(context, text.data(), static_cast<int>(text.size()));
    MD5Final(context, whole);
    // MD5 works in blocks of 64 bytes and its padding turns at 56, so the lengths lie on and
    // around both. With 129 the 300 bytes go in as 129, 129 and 42.
    for (int piece : {1, 7, 55, 56, 63, 64, 65, 129}) {
        MD5Init(context);
        for (size_t at = 0; at < text.size(); at += piece)
            MD5Update(context, text.data() + at, static_cast<int>(std::min<size_t>(piece, text.size() - at)));
        MD5Update(context, text.data(), 0);
        MD5Update(context, text.data(), -5);  // lengths of 0 or less add nothing
        unsigned char split[16];
        MD5Final(context, split);
        EXPECT_EQ(std::memcmp(whole, split, 16), 0) << "pieces of " << piece;
    }
}

TEST(UniqueIdentifier, FourGroupsOfFiveFromTheAlphabetAndNeverTwice) {
    // The alphabet has 31 characters: 8 + 5 + 11 letters, without "i" and "o", and the 7 digits
    // from 2 to 8.
    const std::regex shape("[a-hj-np-z2-8]{5}-[a-hj-np-z2-8]{5}-[a-hj-np-z2-8]{5}-[a-hj-np-z2-8]{5}");
    const std::uint32_t seedBefore = theRandomSeed();
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string id = GenerateUniqueIdentifier("same", "texts");
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
        EXPECT_TRUE(seen.insert(id).second) << id << " came twice";
    }
    // The input texts were the same in each round; generation has to advance the shared seed.
    EXPECT_NE(theRandomSeed(), seedBefore);
}

TEST(UniqueIdentifier, WordsBecomeGroupsByModuloThirtyOne) {
    unsigned char digest[16] = {};
    EXPECT_EQ(FormatUniqueIdentifier(digest), "aaaaa-aaaaa-aaaaa-aaaaa");
    // 0xFFFFFFFF is 3 modulo 31 at every shift: "d" five times.
    for (int i = 4; i < 8; ++i)
        digest[i] = 0xFF;
    // 62 = 2 * 31 gives "a", then 62 >> 5 = 1 gives "b".
    digest[8] = 62;
    // 30 is the last index used: "8" ("9" never occurs).
    digest[12] = 30;
    // Each group comes from its own four digest bytes, and bytes 8 and 12 are the low bytes of
    // their words. Once the shifts have used up a word, the remaining characters are "a".
    EXPECT_EQ(FormatUniqueIdentifier(digest), "aaaaa-ddddd-abaaa-8aaaa");
}
