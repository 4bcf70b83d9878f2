// Crossover and mutation: runs of whole genes from either parent, switching
// only at shared keys, with duplication, cuts and point mutations drawn from
// the program's generator.
#include "common/MD5.h"
#include "common/Random.h"
#include "creature/GenomeTestSupport.h"

#include <gtest/gtest.h>

namespace {

using genometest::LoadDemoCatalogue;

class GenomeCrossoverTest : public ::testing::Test {
protected:
    void SetUp() override { LoadDemoCatalogue(); }
};

// A genus gene, then count genes of type 1 subtype 4 with id i and body
// [i, (b + i) mod 256].
GeneWriter Parent(int b, int count = 200, std::uint8_t flags = 0, std::uint8_t mutability = 128) {
    GeneWriter g;
    g.Genus(0);
    for (int i = 0; i < count; ++i)
        g.Gene({.type = 1, .subtype = 4, .id = static_cast<std::uint8_t>(i), .flags = flags, .mutability = mutability},
               {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((b + i) % 256)});
    return g;
}

struct Child {
    std::string bytes;
    int crossovers;
    int mutations;
};

Child Cross(const GeneWriter& mum, const GeneWriter& dad, std::uint32_t seed, std::uint8_t chance = 0,
            std::uint8_t degree = 0, const std::string& mumMoniker = "", const std::string& dadMoniker = "") {
    auto a = LoadGenome(mum, 0, 0, 0, mumMoniker);
    auto b = LoadGenome(dad, 0, 0, 0, dadMoniker);
    theRandomSeed() = seed;
    Genome child;
    child.CreateByCrossover("child", *a, *b, chance, degree, chance, degree);
    EXPECT_EQ(child.GetMoniker(), "child");
    return {GenomeFileBytes(child), child.GetCrossoverCount(), child.GetPointMutationCount()};
}

// The child of P(0) and P(100) with seed 0 and monikers "mum" and "dad".
constexpr char kKnownChildMd5[] = "c651efc60086bfcf9e2c574b5a7306b3";

// The same parents and seed always give the same child: the walk, its runs
// and its switches are fixed by the generator.
TEST_F(GenomeCrossoverTest, TwoParentsCrossIntoAKnownChild) {
    const GeneWriter p0 = Parent(0), p100 = Parent(100);
    ASSERT_EQ(p0.File().size(), 2885u);
    const Child child = Cross(p0, p100, 0, 0, 0, "mum", "dad");
    EXPECT_EQ(child.crossovers, 3);
    EXPECT_EQ(child.mutations, 0);
    ASSERT_EQ(child.bytes.size(), 2885u);
    EXPECT_EQ(child.bytes.substr(4 + Genome::kMumMonikerOffset, 4), std::string("mum\0", 4));
    EXPECT_EQ(child.bytes.substr(4 + Genome::kDadMonikerOffset, 4), std::string("dad\0", 4));
    // Every gene body is [i, (b + i) mod 256] of one parent: b changes
    // exactly at the crossover points.
    int switches = 0;
    int last = -1;
    for (int i = 0; i < 200; ++i) {
        const std::size_t body = 4 + 77 + 14 * static_cast<std::size_t>(i) + 12;
        ASSERT_EQ(static_cast<std::uint8_t>(child.bytes[body]), i);
        const int b = (static_cast<std::uint8_t>(child.bytes[body + 1]) - i + 256) % 256;
        ASSERT_TRUE(b == 0 || b == 100) << i;
        switches += last >= 0 && b != last;
        last = b;
    }
    EXPECT_EQ(switches, child.crossovers);
    EXPECT_EQ(MD5HexDigest(child.bytes), kKnownChildMd5);
}

TEST_F(GenomeCrossoverTest, MutationsFollowChanceDegreeAndTheMutableFlag) {
    struct Case {
        const char* what;
        std::uint8_t flags, mutability, chance;
        std::uint32_t seed;
        int crossovers, mutations;  // -1: not checked
    };
    const Case cases[] = {
        // The genus gene is not mutable; 200 genes of 5 mutable bytes each
        // (switch-on, mutability, variant and two body bytes).
        {"all mutate", GeneFlagMutable, 255, 255, 3, -1, 1000},
        {"not mutable", 0, 255, 255, 3, -1, 0},
        {"known seed", GeneFlagMutable, 128, 255, 7, 2, 107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Child child = Cross(Parent(0, 200, c.flags, c.mutability), Parent(100, 200, c.flags, c.mutability),
                                  c.seed, c.chance, 255);
        EXPECT_EQ(child.mutations, c.mutations);
        if (c.crossovers >= 0) {
            EXPECT_EQ(child.crossovers, c.crossovers);
        }
    }
}

TEST_F(GenomeCrossoverTest, IdenticalParentsGiveTheParentBackApartFromMonikers) {
    const GeneWriter p = Parent(42, 150);
    for (std::uint32_t seed : {0u, 1u, 99u}) {
        const Child child = Cross(p, p, seed, 255, 255, "m", "d");
        std::string expected = p.File();
        expected.replace(4 + Genome::kMumMonikerOffset, 1, "m");
        expected.replace(4 + Genome::kDadMonikerOffset, 1, "d");
        EXPECT_EQ(child.bytes, expected) << seed;
        EXPECT_GT(child.crossovers, 0);
    }
}

TEST_F(GenomeCrossoverTest, AParentWithNoSharedKeyIsCopiedWhole) {
    GeneWriter a, b;
    a.Genus(1);
    b.Genus(1);
    for (int i = 0; i < 150; ++i) {
        a.Gene({.type = 1, .id = static_cast<std::uint8_t>(i)}, {1});
        b.Gene({.type = 2, .id = static_cast<std::uint8_t>(i)}, {2});
    }
    for (std::uint32_t seed : {0u, 1u, 2u, 3u}) {
        const Child child = Cross(a, b, seed);
        EXPECT_EQ(child.crossovers, 0);
        EXPECT_TRUE(child.bytes == a.File() || child.bytes == b.File()) << seed;
    }
}

TEST_F(GenomeCrossoverTest, GenesOfOneKeyInARowStayTogether) {
    // Every gene is in the other parent, but each appears twice in a row:
    // a crossover point may fall only before the first of a pair.
    GeneWriter a, b;
    a.Genus(0);
    b.Genus(0);
    for (int i = 0; i < 150; ++i)
        for (int copy = 0; copy < 2; ++copy) {
            a.Gene({.type = 1, .id = static_cast<std::uint8_t>(i)}, {static_cast<std::uint8_t>(copy), 'a'});
            b.Gene({.type = 1, .id = static_cast<std::uint8_t>(i)}, {static_cast<std::uint8_t>(copy), 'b'});
        }
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        const Child child = Cross(a, b, seed);
        ASSERT_EQ(child.bytes.size(), a.File().size());
        for (std::size_t gene = 0; gene < 300; gene += 2) {
            const std::size_t body = 4 + 77 + 14 * gene + 12;
            EXPECT_EQ(child.bytes[body + 1], child.bytes[body + 14 + 1]) << "seed " << seed << " pair " << gene / 2;
        }
    }
}

// Duplication and cuts happen at one crossover point in 81: look through
// seeds for children that show them.
TEST_F(GenomeCrossoverTest, DuplicatesAndCuts) {
    GeneWriter a, b;
    a.Genus(0);
    b.Genus(0);
    for (int i = 0; i < 250; ++i) {
        const std::uint8_t id = static_cast<std::uint8_t>(i);
        a.Gene({.type = 1, .id = id, .generation = 255, .flags = GeneFlagDuplicable | GeneFlagCuttable}, {id, 'a'});
        b.Gene({.type = 1, .id = id, .generation = 255, .flags = GeneFlagDuplicable | GeneFlagCuttable}, {id, 'b'});
    }
    bool duplicated = false, cut = false;
    for (std::uint32_t seed = 0; seed < 400 && !(duplicated && cut); ++seed) {
        const Child child = Cross(a, b, seed);
        if (child.bytes.size() > a.File().size()) {
            duplicated = true;
            // The extra copy comes first, generation 255 + 1 wrapped to 0,
            // and the same gene follows from the other parent.
            std::size_t at = 4 + 77;
            while (at + 14 <= child.bytes.size() && child.bytes[at + 7] != 0)
                at += 14;
            ASSERT_LT(at + 28, child.bytes.size()) << seed;
            EXPECT_EQ(child.bytes.substr(at + 4, 3), child.bytes.substr(at + 14 + 4, 3));
            EXPECT_EQ(child.bytes[at + 12], child.bytes[at + 14 + 12]);
            EXPECT_NE(child.bytes[at + 13], child.bytes[at + 14 + 13]);
            EXPECT_EQ(static_cast<std::uint8_t>(child.bytes[at + 14 + 7]), 255);
        } else if (child.bytes.size() < a.File().size()) {
            cut = true;
        }
    }
    EXPECT_TRUE(duplicated);
    EXPECT_TRUE(cut);
}

TEST_F(GenomeCrossoverTest, GeneLengthLimit) {
    GeneWriter fits, tooLong;
    fits.Genus(0).Gene({.type = 1}, std::vector<std::uint8_t>(1024 - 12, 7));
    tooLong.Genus(0).Gene({.type = 1}, std::vector<std::uint8_t>(1025 - 12, 7));
    EXPECT_EQ(Cross(fits, fits, 0).bytes, fits.File());
    try {
        Cross(tooLong, tooLong, 0);
        ADD_FAILURE() << "crossed";
    } catch (const Genome::GenomeException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Genome::CopyGene\n\nA gene is too long to cross over: 1024 bytes counted, fewer than 1024 allowed.");
    }
    // Far longer than the spare room: refused before anything is copied.
    GeneWriter huge;
    huge.Genus(0).Gene({.type = 1, .flags = GeneFlagMutable}, std::vector<std::uint8_t>(5000, 7));
    EXPECT_THROW(Cross(huge, huge, 0), Genome::GenomeException);
}

TEST_F(GenomeCrossoverTest, DamagedParentsStayInsideTheirBytes) {
    using namespace std::string_literals;
    const std::string inputs[] = {
        "dna3"s,                                 // no genes, no end
        "dna3gend"s,                             // no genes
        "dna3gene\x02"s,                         // a cut header
        "dna3gene\x02\x01\0\0\0\x01\xff\0abc"s,  // a short genus gene, mutable
        "dna3xxgenegene"s,                       // bytes before the first marker
    };
    for (const std::string& in : inputs) {
        SCOPED_TRACE(in);
        auto a = LoadGenomeBytes(in, 0);
        auto b = LoadGenomeBytes(in, 0);
        theRandomSeed() = 5;
        Genome child;
        child.CreateByCrossover("", *a, *b, 255, 255, 255, 255);
        const std::string bytes = GenomeFileBytes(child);
        EXPECT_EQ(bytes.substr(bytes.size() - 4), "gend");
        EXPECT_LE(bytes.size(), in.size() * 2 + 8);
    }
}

}  // namespace
