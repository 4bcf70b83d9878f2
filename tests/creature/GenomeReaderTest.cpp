// The genome file and its walker: loading, the header folding, which genes a
// reader finds at a life stage, sex and variant, stop genes, and files that
// end early.
#include "creature/GenomeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using genometest::LoadDemoCatalogue;

// Checks how a genome is read back from bytes: the tests build genes with GeneWriter or raw
// strings, load them as a genome of a given sex, life stage and variant, then search and read. A
// successful FindNextGene leaves the cursor on the first body byte of the gene, and the next
// search goes on from the cursor, so the order of calls within a test matters. A search that runs
// out sets the end state, which lasts until Reset or a restored mark, while a search halted by a
// stop gene puts the cursor back. The last tests cover loading, writing and the texts of the
// exceptions.
class GenomeReaderTest : public ::testing::Test {
protected:
    // Runs before each test. The reader's error texts checked below, such as the one for a lobe
    // gene, need a loaded catalogue.
    void SetUp() override { LoadDemoCatalogue(); }
};

// Offsets (in the genes, after the magic) of every gene FindNextGene finds.
std::vector<std::size_t> FoundOffsets(Genome& genome, int type, int subtype, int count, SwitchOnMode mode,
                                      int stopType = -1, int stopSubtype = -1, int stopType2 = -1) {
    std::vector<std::size_t> found;
    // Without this a genome already searched would be listed only from its cursor on, or not at
    // all if it stood at its end.
    genome.Reset();
    // Each call resumes after the gene found before it. The loop ends at a stop gene or at the end
    // of the genes, and a caller can tell which from IsAtEnd. The header size is taken off because
    // the cursor has already passed the header, so the result is where the gene's marker begins.
    while (genome.FindNextGene(type, subtype, count, mode, stopType, stopSubtype, stopType2))
        found.push_back(genome.GetCursor() - Genome::kHeaderSize);
    return found;
}

// With a minimum of 0 the fold is the remainder by max + 1: 13 in 0..3 gives 13 mod 4 = 1, and 255
// in 0..8 gives 255 mod 9 = 3. A byte already in range comes back unchanged, and 0 in 1..4 gives
// the minimum, 1.
TEST_F(GenomeReaderTest, ReadByteFoldsOutOfRangeValues) {
    struct Case {
        std::uint8_t b;
        int min, max, expected;
    };
    const Case cases[] = {{7, 0, 3, 3}, {13, 0, 3, 1}, {255, 0, 8, 3}, {0, 1, 4, 1}, {3, 0, 3, 3}, {200, 0, 255, 200}};
    std::string bytes;
    for (const Case& c : cases)
        bytes += static_cast<char>(c.b);
    auto genome = LoadGenomeBytes("dna3" + bytes);
    // Reads must follow the order in which the bytes were appended, since each call takes the next
    // byte.
    for (const Case& c : cases)
        EXPECT_EQ(genome->ReadByte(c.min, c.max), c.expected) << int(c.b) << " in " << c.min << ".." << c.max;
    // Past the end every byte reads as 0, folded.
    EXPECT_EQ(genome->ReadByte(0, 3), 0);
    EXPECT_EQ(genome->ReadByte(2, 5), 2);
    // The two reads past the end have not moved the cursor: it stays at the length.
    EXPECT_EQ(genome->GetCursor(), genome->GetLength());
}

TEST_F(GenomeReaderTest, ReadTokenIsLittleEndian) {
    auto genome = LoadGenomeBytes("dna3driv");
    // The first letter lands in the lowest eight bits: 'd' 0x64, 'r' 0x72, 'i' 0x69 and 'v' 0x76
    // make 0x76697264.
    EXPECT_EQ(genome->ReadToken(), 'd' | 'r' << 8 | 'i' << 16 | 'v' << 24);
}

TEST_F(GenomeReaderTest, HeaderFieldsAreFoldedIntoTheReadersRanges) {
    GeneWriter g;
    g.Gene({.type = 6, .subtype = 1}, {0xAA});                 // type 6 reads as 2
    g.Gene({.type = 2, .subtype = 5}, {0xBB});                 // subtype 5 of 3 reads as 2
    g.Gene({.type = 2, .subtype = 2, .variant = 12}, {0xCC});  // variant 12 reads as 3
    auto genome = LoadGenome(g);
    // The third argument is the number of subtypes the stored byte is folded into. Type 6 folds to
    // 6 mod 4 = 2, subtype 5 to 5 mod 3 = 2, and variant 12 to 12 mod 9 = 3.
    ASSERT_TRUE(genome->FindNextGene(2, 1, 3, SwitchOnAtStage));
    EXPECT_EQ(genome->ReadByte(0, 255), 0xAA);
    ASSERT_TRUE(genome->FindNextGene(2, 2, 3, SwitchOnAtStage));
    EXPECT_EQ(genome->ReadByte(0, 255), 0xBB);
    EXPECT_FALSE(genome->FindNextGene(2, 2, 3, SwitchOnAtStage));  // variant 3 in a variant-0 genome
    EXPECT_TRUE(genome->IsAtEnd());
}

// One genome of many kinds of gene, searched with every setting that
// decides whether a gene is expressed.
TEST_F(GenomeReaderTest, ExpressionBySwitchOnSexAndVariant) {
    GeneWriter g;
    // NextOffset counts the four bytes of the file's magic, which the cursor does not, so 4 is
    // taken off. The first gene thus lies at 0 and, with its 12 header bytes and one body byte,
    // the next at 13.
    const std::size_t plain = g.NextOffset() - 4;
    g.Gene({.type = 1, .subtype = 0, .switchOn = 0}, {1});
    const std::size_t later = g.NextOffset() - 4;
    g.Gene({.type = 1, .subtype = 0, .switchOn = 2}, {2});
    const std::size_t male = g.NextOffset() - 4;
    g.Gene({.type = 1, .subtype = 0, .flags = GeneFlagMale}, {3});
    const std::size_t female = g.NextOffset() - 4;
    g.Gene({.type = 1, .subtype = 0, .flags = GeneFlagFemale}, {4});
    const std::size_t either = g.NextOffset() - 4;
    g.Gene({.type = 1, .subtype = 0, .flags = GeneFlagMale | GeneFlagFemale}, {5});
    const std::size_t variant3 = g.NextOffset() - 4;
    g.Gene({.type = 1, .subtype = 0, .variant = 3}, {6});
    // The offsets of the two dormant genes are not kept: no case expects them, whatever the sex,
    // stage or mode.
    g.Gene({.type = 1, .subtype = 0, .flags = GeneFlagDormant}, {7});
    g.Gene({.type = 1, .subtype = 0, .switchOn = 0, .flags = GeneFlagDormant | GeneFlagMale}, {8});
    const std::size_t organ = g.NextOffset() - 4;
    g.Gene({.type = 3, .subtype = 0, .switchOn = 5}, {9});

    struct Case {
        const char* what;
        int sex, stage, variant;
        SwitchOnMode mode;
        int type;
        std::vector<std::size_t> expected;
    };
    // A gene with no sex flag suits every sex tried, while one with both flags needs sex 1 or 2.
    // Variant 0 genes are also found in a variant 3 genome. At stage 2, SwitchOnAtStage finds only
    // the gene with switch-on 2, and SwitchOnByStage also the one with 0. SwitchOnStageZeroOnly
    // looks at the genome's stage and not at the gene's, so it finds both at stage 0 and none at
    // 1. The type 3 gene has switch-on 5, yet is found at stages 0 and 6.
    const Case cases[] = {
        {"sex 0 stage 0", 0, 0, 0, SwitchOnAtStage, 1, {plain}},
        {"sex 1", 1, 0, 0, SwitchOnAtStage, 1, {plain, male, either}},
        {"sex 2", 2, 0, 0, SwitchOnAtStage, 1, {plain, female, either}},
        {"variant 3", 0, 0, 3, SwitchOnAtStage, 1, {plain, variant3}},
        {"stage 2", 0, 2, 0, SwitchOnAtStage, 1, {later}},
        {"stage 1 at stage", 0, 1, 0, SwitchOnAtStage, 1, {}},
        {"by stage 2", 0, 2, 0, SwitchOnByStage, 1, {plain, later}},
        {"by stage 1", 0, 1, 0, SwitchOnByStage, 1, {plain}},
        {"any", 0, 4, 0, SwitchOnAny, 1, {plain, later}},
        {"stage zero only at 0", 0, 0, 0, SwitchOnStageZeroOnly, 1, {plain, later}},
        {"stage zero only at 1", 0, 1, 0, SwitchOnStageZeroOnly, 1, {}},
        {"unknown mode", 0, 3, 0, static_cast<SwitchOnMode>(9), 1, {plain, later}},
        {"organ at stage 0", 0, 0, 0, SwitchOnAtStage, 3, {organ}},
        {"organ at stage 6", 0, 6, 0, SwitchOnAtStage, 3, {organ}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto genome = LoadGenome(g, c.sex, static_cast<std::uint8_t>(c.stage), c.variant);
        // Type 3 is searched with one subtype and type 1 with six, as the subtype byte is folded
        // by this count.
        EXPECT_EQ(FoundOffsets(*genome, c.type, 0, c.type == 3 ? 1 : 6, c.mode), c.expected);
        EXPECT_TRUE(genome->IsAtEnd());
    }
}

TEST_F(GenomeReaderTest, StopGenes) {
    GeneWriter g;
    g.Gene({.type = 0, .subtype = 0}, {1});
    g.Gene({.type = 2, .subtype = 2, .switchOn = 1}, {2});             // stop gene, not switched on at stage 0
    g.Gene({.type = 2, .subtype = 2, .flags = GeneFlagDormant}, {3});  // dormant stop gene
    const std::size_t second = g.NextOffset() - 4;
    g.Gene({.type = 0, .subtype = 0}, {4});
    // Unlike the other offsets here, this one still includes the magic; the 4 comes off where it
    // is compared.
    const std::size_t stopAt = g.NextOffset();
    g.Gene({.type = 2, .subtype = 2}, {5});  // expressible stop gene
    g.Gene({.type = 0, .subtype = 0}, {6});
    const std::size_t beyond = g.NextOffset() - 4;
    g.Gene({.type = 1, .subtype = 0}, {7});  // stop type 2 (any subtype)
    g.Gene({.type = 0, .subtype = 0}, {8});
    auto genome = LoadGenome(g);

    // Stop on type 2 subtype 2: the first two genes, then the cursor waits
    // where the stopped search began.
    genome->Reset();
    ASSERT_TRUE(genome->FindNextGene(0, 0, 3, SwitchOnAtStage, 2, 2, -1));
    ASSERT_TRUE(genome->FindNextGene(0, 0, 3, SwitchOnAtStage, 2, 2, -1));
    // Neither the stop gene for a later stage nor the dormant one halted the search: only a stop
    // gene that would itself be expressed counts.
    EXPECT_EQ(genome->GetCursor(), second + Genome::kHeaderSize);
    EXPECT_EQ(genome->ReadByte(0, 255), 4);
    // The read above has moved the cursor one byte into the body, so the check after the stopped
    // search shows that the exact position comes back, not the start of the gene.
    const std::size_t began = genome->GetCursor();
    EXPECT_FALSE(genome->FindNextGene(0, 0, 3, SwitchOnAtStage, 2, 2, -1));
    EXPECT_EQ(genome->GetCursor(), began);
    EXPECT_FALSE(genome->IsAtEnd());
    // The next reader finds the stop gene itself.
    ASSERT_TRUE(genome->FindNextGene(2, 2, 9, SwitchOnAtStage));
    EXPECT_EQ(genome->GetCursor(), stopAt - 4 + Genome::kHeaderSize);

    // A subtype that matches no stop gene: the search runs past type 2.
    genome->Reset();
    // All four type 0 genes are found, because the stop genes have subtype 2 and the search asks
    // to stop at subtype 0.
    EXPECT_EQ(FoundOffsets(*genome, 0, 0, 3, SwitchOnAtStage, 2, 0, -1).size(), 4u);
    // The second stop type counts whatever the subtype; type 1 stops before
    // the last gene.
    genome->Reset();
    std::vector<std::size_t> found;
    while (genome->FindNextGene(0, 0, 3, SwitchOnAtStage, -1, -1, 1))
        found.push_back(genome->GetCursor());
    EXPECT_EQ(found.size(), 3u);
    EXPECT_FALSE(genome->IsAtEnd());
    EXPECT_EQ(genome->GetCursor(), found.back());  // where the stopped search began
    EXPECT_LT(genome->GetCursor(), beyond);
}

TEST_F(GenomeReaderTest, MarkerBytesInsideABodyStartAGene) {
    GeneWriter g;
    g.Gene({.type = 1, .subtype = 2}, {'x'});
    // A body has no stored length; it runs until the next marker. These bytes form a marker and a
    // full header of type 1, subtype 2, so the search finds a second gene where the writer added
    // only raw bytes.
    g.Raw(std::string("gene") + '\x01' + '\x02' + std::string(6, '\0') + "y");
    auto genome = LoadGenome(g);
    EXPECT_EQ(FoundOffsets(*genome, 1, 2, 6, SwitchOnAtStage).size(), 2u);
}

TEST_F(GenomeReaderTest, EndOfTheBytesActsAsEnd) {
    struct Case {
        const char* what;
        std::string genes;
        int found;
    };
    GeneWriter whole;
    whole.Gene({.type = 1}, {1, 2});
    // Header bytes beyond the end read as 0, so a gene cut after its type still counts as subtype
    // 0, variant 0 and is found. With the variant byte present as 3, the same gene does not suit
    // this genome and only the whole gene is found.
    const Case cases[] = {
        {"no gend", whole.Genes(), 1},
        {"header cut", whole.Genes() + "gene\x01", 2},
        // A whole header with no body ends the bytes; one byte short of it
        // the variant reads as 0.
        {"header only", whole.Genes() + "gene" + std::string("\x01\x00\x00\x00\x00\x00\x80\x00", 8), 2},
        {"header one short", whole.Genes() + "gene" + std::string("\x01\x00\x00\x00\x00\x00\x80", 7), 2},
        {"variant only at the end", whole.Genes() + "gene" + std::string("\x01\x00\x00\x00\x00\x00\x80\x03", 8), 1},
        {"marker cut", whole.Genes() + "gen", 1},
        {"empty", "", 0},
        {"gend only", "gend", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto genome = LoadGenomeBytes("dna3" + c.genes);
        int found = 0;
        while (genome->FindNextGene(1, 0, 6, SwitchOnAny))
            ++found;
        EXPECT_EQ(found, c.found);
        EXPECT_TRUE(genome->IsAtEnd());
        // Asking again after the end must fail too, or a loop over the genes might never finish.
        EXPECT_FALSE(genome->FindNextGene(1, 0, 6, SwitchOnAny));
        // Reading on gives zeros and stays inside the bytes.
        for (int i = 0; i < 8; ++i)
            genome->ReadByte(0, 255);
        EXPECT_LE(genome->GetCursor(), genome->GetLength());
    }
}

TEST_F(GenomeReaderTest, AnExhaustedSearchStaysOnEndUntilReset) {
    GeneWriter g;
    g.Gene({.type = 1}, {1});
    auto genome = LoadGenome(g);
    EXPECT_FALSE(genome->FindNextGene(0, 0, 3, SwitchOnAtStage));
    EXPECT_TRUE(genome->IsAtEnd());
    EXPECT_EQ(genome->GetCursor(), g.Genes().size());  // on "gend"
    // The genome does hold a type 1 gene, but it lies behind the cursor, and a search neither goes
    // back nor starts over by itself.
    EXPECT_FALSE(genome->FindNextGene(1, 0, 6, SwitchOnAtStage));
    genome->Reset();
    EXPECT_TRUE(genome->FindNextGene(1, 0, 6, SwitchOnAtStage));
}

TEST_F(GenomeReaderTest, MarksRestoreTheCursorAndClearTheEnd) {
    GeneWriter g;
    g.Gene({.type = 1, .generation = 7}, {1});
    g.Gene({.type = 1, .generation = 9}, {2});
    auto genome = LoadGenome(g);
    ASSERT_TRUE(genome->FindNextGene(1, 0, 6, SwitchOnAtStage));
    EXPECT_EQ(genome->GetGeneGeneration(), 7);
    // The mark is stored with the cursor on the first gene's body, which is why the read after
    // restoring it gives 1. The second mark is kept apart from it and gives 2.
    genome->StoreMark();
    ASSERT_TRUE(genome->FindNextGene(1, 0, 6, SwitchOnAtStage));
    EXPECT_EQ(genome->GetGeneGeneration(), 9);
    genome->StoreSecondMark();
    EXPECT_FALSE(genome->FindNextGene(1, 0, 6, SwitchOnAtStage));
    genome->RestoreMark();
    EXPECT_FALSE(genome->IsAtEnd());
    EXPECT_EQ(genome->ReadByte(0, 255), 1);
    genome->RestoreSecondMark();
    EXPECT_EQ(genome->ReadByte(0, 255), 2);
    genome->Reset();
    // After Reset no gene has been found yet, and the switch-on value reads as 255.
    EXPECT_EQ(genome->GetSwitchOnValue(), 255);
}

TEST_F(GenomeReaderTest, GenusAndParentMonikers) {
    GeneWriter g;
    g.Genus(2, "mother", "father").Gene({.type = 1}, {1});
    auto genome = LoadGenome(g);
    // Moves the cursor off the start, so that the check below shows GetGenus leaving it at 0.
    genome->ReadByte(0, 255);
    EXPECT_EQ(genome->GetGenus(), 2);
    EXPECT_EQ(genome->GetCursor(), 0u);
    // Only the first byte of each moniker becomes zero, which makes it an empty C string. The rest
    // stays in place: "mother" keeps its "other".
    genome->ClearParentMonikers();
    std::string bytes = GenomeFileBytes(*genome);
    EXPECT_EQ(bytes[4 + Genome::kMumMonikerOffset], '\0');
    EXPECT_EQ(bytes[4 + Genome::kDadMonikerOffset], '\0');
    EXPECT_EQ(bytes.substr(4 + Genome::kMumMonikerOffset + 1, 5), "other");

    // A genome too short for the genus gene: nothing is written outside it.
    auto tiny = LoadGenomeBytes("dna3gene\x02\x01");
    EXPECT_EQ(tiny->GetGenus(), 0);
    tiny->ClearParentMonikers();
    EXPECT_EQ(GenomeFileBytes(*tiny), std::string("dna3gene\x02\x01"));
}

TEST_F(GenomeReaderTest, LoadingErrors) {
    TempDir dir;
    dir.Write("old.gen", "dna2genegend");
    dir.Write("short.gen", "dna");
    dir.Write("empty.gen", "");
    // A genome file one byte larger than any read: real genes, then nothing.
    const std::string genes = "dna3genegend";
    // The file opens with the right magic and real genes, so only its size can have it refused.
    // The next file is one byte shorter, exactly at the limit, and must load.
    dir.Write("large.gen",
              genes + std::string(static_cast<std::size_t>(Genome::kMostFileBytes) + 1 - genes.size(), 'x'));
    dir.Write("largest.gen", genes + std::string(static_cast<std::size_t>(Genome::kMostFileBytes) - genes.size(), 'x'));
    EXPECT_NO_THROW(Genome(dir / "largest.gen", 1, 0, 0, ""));
    struct Case {
        std::string path;
        std::string expected;
    };
    // The / binds tighter than the +, so each path is joined before it is put into the text.
    const Case cases[] = {
        {dir / "missing.gen", "Genome::Genome\n\nThe genome file " + dir / "missing.gen" + " could not be opened."},
        {dir / "old.gen", "Genome::Genome\n\nThe file " + dir / "old.gen" + " is not a genome file"},
        {dir / "short.gen", "Genome::Genome\n\nThe file " + dir / "short.gen" + " is not a genome file"},
        {dir / "empty.gen", "Genome::Genome\n\nThe file " + dir / "empty.gen" + " is not a genome file"},
        {dir / "large.gen", "Genome::Genome\n\nThe file " + dir / "large.gen" + " is not a genome file"},
    };
    for (const Case& c : cases) {
        try {
            Genome genome(c.path, 1, 0, 0, "");
            ADD_FAILURE() << c.path << " loaded";
        } catch (const Genome::GenomeException& e) {
            // Only the start of the text is compared, as a message may go on after the expected
            // part.
            EXPECT_EQ(std::string(e.what()).substr(0, c.expected.size()), c.expected);
        }
    }
}

TEST_F(GenomeReaderTest, WriteReplacesTheWholeFile) {
    TempDir dir;
    GeneWriter g;
    g.Gene({.type = 1}, {1, 2, 3});
    auto genome = LoadGenome(g, 1, 0, 0, "m");
    // The old content is longer than the 23 bytes of the genome file, so a write that did not cut
    // the file first would leave a tail of 'z'.
    dir.Write("out.gen", std::string(500, 'z'));
    genome->Write(dir / "out.gen");
    EXPECT_EQ(dir.Read("out.gen"), g.File());

    try {
        genome->Write(dir / "no/such/folder/out.gen");
        ADD_FAILURE() << "written";
    } catch (const Genome::GenomeException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Genome::Write\n\nThe genome file " + dir / "no/such/folder/out.gen" + " could not be written.");
    }
}

TEST_F(GenomeReaderTest, InitFailedWrapsTheReadersText) {
    // The number chooses the sentence and the second argument ends it as the gene's name. With 11
    // the constructor itself throws Catalogue::Err, so a caller gets that in place of the genome
    // exception.
    GenomeInitFailedException e(4, "visn");
    EXPECT_EQ(e.GetMessage(), "GenomeInitFailedException\n\nA lobe gene asks for no neurons. The gene is named visn.");
    EXPECT_THROW(GenomeInitFailedException(11, "x"), Catalogue::Err);
}

}  // namespace
