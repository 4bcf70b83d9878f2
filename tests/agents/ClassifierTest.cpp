/*
 * Checks that classifiers match patterns on masked fields, compare and order on full values, print
 * themselves, find their names in the catalogue and survive an archive round trip. Two small
 * helpers turn the stream dumps into strings that the tests can compare. The name test fills the
 * global catalogue, so it clears it before and after. The archive tests work on bytes in memory:
 * one saves, reads back and saves again, the other builds an old-version stream by hand.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <zlib.h>

#include "agentvalues/Classifier.h"
#include "common/Catalogue.h"
#include "common/OmbrelianArchive.h"
#include "support/ArchiveBytes.h"

namespace {

std::string Dumped(const Classifier& c, bool withEvent) {
    std::ostringstream out;
    c.Dump(out, withEvent);
    return out.str();
}

std::string AgentName(const Classifier& c) {
    std::ostringstream out;
    c.DumpAgentName(out);
    return out.str();
}

}  // namespace

TEST(Classifier, PatternsMatchOnTheLowBitsWithZeroAsWildcard) {
    // The four flags choose which fields are compared. With all of them false even 5 6 7 8 matches
    // 1 2 3 4.
    struct Case {
        Classifier tested, pattern;
        bool family, genus, species, event;
        bool expected;
    };
    const Case cases[] = {
        {{2, 15, 3, 0}, {2, 0, 0, 0}, true, true, true, false, true},
        {{3, 15, 3, 0}, {2, 0, 0, 0}, true, true, true, false, false},
        {{0, 15, 3, 0}, {2, 0, 0, 0}, true, true, true, false, false},  // only the pattern's 0 is a wildcard
        {{257, 1, 1, 0}, {1, 1, 1, 0}, true, true, true, false, true},  // low 8 bits of family
        {{1, 1, 0x10001, 0}, {1, 1, 1, 0}, true, true, true, false, true},
        {{1, 1, 1, 9}, {1, 1, 1, 8}, true, true, true, false, true},  // event not tested
        {{1, 1, 1, 9}, {1, 1, 1, 8}, true, true, true, true, false},
        {{1, 1, 1, 9}, {0x100, 0, 0, 0}, true, true, true, true, true},  // 256 is 0 in 8 bits
        {{5, 6, 7, 8}, {1, 2, 3, 4}, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // The dump prints masked fields, so a family of 257 shows as 1 in a failure's trace.
        SCOPED_TRACE(Dumped(c.tested, true) + " against " + Dumped(c.pattern, true));
        EXPECT_EQ(c.tested.Matches(c.pattern, c.family, c.genus, c.species, c.event), c.expected);
    }
    // Equality uses all 32 bits.
    EXPECT_FALSE(Classifier(257, 1, 1, 0) == Classifier(1, 1, 1, 0));
    EXPECT_TRUE(Classifier(1, 2, 3, 4) == Classifier(1, 2, 3, 4));
}

TEST(Classifier, OrdersFieldByFieldAndSetEventKeepsSixteenBits) {
    // Strictly ascending, the earliest differing field deciding: 1 3 0 comes after 1 2 4. The last
    // entry sorts highest only if the family is compared unsigned, as a signed comparison would
    // see -1.
    const Classifier ordered[] = {{1, 2, 3, 0}, {1, 2, 4, 0}, {1, 3, 0, 0},
                                  {2, 0, 0, 0}, {2, 1, 1, 0}, {0xFFFFFFFF, 0, 0, 0}};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
        EXPECT_FALSE(ordered[i] < ordered[i]) << i;
    }
    Classifier c;
    // 65537 is 65536 + 1, so the low sixteen bits leave 1.
    c.SetEvent(65537);
    EXPECT_EQ(c.Event(), 1u);
    EXPECT_EQ(Dumped(Classifier(2, 15, 3, 9), false), "2 15 3");
    EXPECT_EQ(Dumped(Classifier(2, 15, 3, 9), true), "2 15 3 9");
    // Each field is cut to its width: 258 - 256 = 2, 65539 - 65536 = 3, 65545 - 65536 = 9.
    EXPECT_EQ(Dumped(Classifier(258, 15, 65539, 65545), true), "2 15 3 9");
}

TEST(Classifier, AgentNameFallsBackFromSpeciesToGenusToFamily) {
    theCatalogue().Clear();
    std::istringstream text(
        "TAG \"Agent Help 2 15 3\"\n\"Seed\"\n"
        "TAG \"Agent Help 2 15 0\"\n\"Plant\"\n"
        "TAG \"Agent Help 3 0 0\"\n\"Critter\"\n");
    theCatalogue().ReadStream(text, "agent-help.catalogue");
    EXPECT_EQ(AgentName(Classifier(2, 15, 3, 0)), " (Seed)");
    // Species 4 has no entry of its own, so the genus entry 2 15 0 answers. With no entry at any
    // level the result is empty, without even the brackets.
    EXPECT_EQ(AgentName(Classifier(2, 15, 4, 0)), " (Plant)");
    EXPECT_EQ(AgentName(Classifier(3, 9, 9, 0)), " (Critter)");
    EXPECT_EQ(AgentName(Classifier(4, 1, 1, 0)), "");
    theCatalogue().Clear();
}

TEST(Classifier, ArchiveKeepsOneObjectForTwoReferencesAndRewritesIdentically) {
    Classifier kind(2, 15, 3, 9);
    const std::string first = archive_bytes::Saved([&](OmbrelianArchive& archive) {
        archive.WriteObject(&kind);
        archive.WriteObject(&kind);
        archive.WriteObject(nullptr);
        archive.WriteString("");
    });

    Classifier *a = nullptr, *b = nullptr;
    // Both start with a value, so the checks below pass only if the read overwrites them with null
    // and the empty text.
    PersistantObject* none = &kind;
    std::string empty = "not empty";
    archive_bytes::ReadBack(first, [&](OmbrelianArchive& archive) {
        ReadObjectPointer(archive, a);
        ReadObjectPointer(archive, b);
        archive.ReadObject(none);
        archive.ReadString(empty);
        return true;
    });
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(*a, kind);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(empty, "");

    const std::string second = archive_bytes::Saved([&](OmbrelianArchive& archive) {
        archive.WriteObject(a);
        archive.WriteObject(b);
        archive.WriteObject(none);
        archive.WriteString(empty);
    });
    EXPECT_EQ(second, first);
    // Both pointers name one object, so it is deleted once.
    delete a;
}

TEST(Classifier, ReadRefusesVersionsBelowThreeAndReadsNothing) {
    // Version 2, then four numbers that a classifier would read.
    const unsigned char body[] = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    // The bound is the worst case. The call puts the real length in size, and the string is then
    // trimmed to it.
    uLongf size = compressBound(sizeof body);
    std::string compressed(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, body, sizeof body, 6), Z_OK);
    compressed.resize(size);
    std::stringstream in(std::string(OmbrelianArchive::HeaderText(), OmbrelianArchive::kHeaderSize) + compressed,
                         std::ios::in | std::ios::binary);
    OmbrelianArchive archive(in, OmbrelianArchive::Load, true);
    // No 9 occurs in the body, so a field filled before the refusal would show.
    Classifier kind(9, 9, 9, 9);
    EXPECT_FALSE(kind.Read(archive));
    EXPECT_EQ(kind, Classifier(9, 9, 9, 9));
    // The refused read took only the version, so the next number is the 1 that follows it.
    int32_t next = 0;
    archive.ReadInt32(next);
    EXPECT_EQ(next, 1);
}
