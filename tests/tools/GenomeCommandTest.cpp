// ombtool genome dump|find|cross|store, run as a program over genomes made
// by the gene writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/MD5.h"
#include "support/GeneWriter.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Runs the genome subcommand over small genome files built gene by gene, then checks its exit
// status, its output and the files it leaves. A GeneWriter lays out the bytes, the fixture puts
// them in a temporary folder, and the command names them relative to that folder. Expected offsets
// count from the start of the file: a 4-byte file header, then genes of a 12-byte header and a
// body. Status 1 stands for a file that is refused, 2 for a wrong command line. The store tests
// run a list of operations in one call and read the resulting slots and histories back through
// ParseStore.
constexpr std::uint8_t kMutable = 0x01, kMale = 0x08, kFemale = 0x10, kDormant = 0x20;

// Google Test makes a new fixture for each test, so a file written by one test is not there for
// the next and the names can be used again.
class GenomeCommand : public ::testing::Test {
protected:
    using Result = ombtool_run::Result;
    // Runs "ombtool genome ARGS" (no argument holds a quote) in the test's folder.
    Result Run(const std::string& args) {
        return ombtool_run::Run("genome " + args, ombtool_run::Options().In(m_dir.path()));
    }
    // With withEnd false the closing gend marker is left off, which is how the tests make a genome
    // that stops without its end.
    void Write(const std::string& name, const GeneWriter& g, bool withEnd = true) {
        m_dir.Write(name, g.File(withEnd));
    }

    TempDir m_dir;
};

// A genus gene, then count genes of type 1 subtype 4 with id i and body
// [i, (b + i) mod 256].
GeneWriter Parent(int b, std::uint8_t flags = 0, int count = 200) {
    // The second body byte tells which parent a gene came from: gene 5 is [5, 5] from Parent(0)
    // and [5, 105] from Parent(100). Ids stay unique because the default count of 200 fits in a
    // byte.
    GeneWriter g;
    g.Genus(0);
    for (int i = 0; i < count; ++i)
        g.Gene({.type = 1, .subtype = 4, .id = static_cast<std::uint8_t>(i), .flags = flags},
               {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((b + i) % 256)});
    return g;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(GenomeCommand, DumpListsTheGenesTheWalkerMeets) {
    GeneWriter g;
    g.Gene(
        {.type = 6, .subtype = 1, .id = 2, .generation = 3, .switchOn = 4, .flags = 5, .mutability = 6, .variant = 7},
        {'a', 'b'});
    // NextOffset is where the next gene will start, so it has to be read before that gene is
    // added. Here it is 4 + 12 + 2 = 18.
    const std::size_t inner = g.NextOffset();
    // A gene written by hand, its eight header bytes numbered 1 to 8, so that a field read from
    // the wrong place or printed out of order shows in the dump.
    g.Raw("gene").Raw(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)).Raw("xyz");
    Write("open.gen", g, false);
    Result r = Run("dump open.gen");
    EXPECT_EQ(r.status, 0) << r.err;
    // A dump line is the gene's offset, its eight header fields in file order, then the length of
    // its body. No length is stored in the header, so the last gene's 3 comes from where the file
    // ends.
    EXPECT_EQ(r.out, "4 6 1 2 3 4 5 6 7 2\n" + std::to_string(inner) + " 1 2 3 4 5 6 7 8 3\ngend missing\n");

    Write("closed.gen", g, true);
    // The writer is not changed by File, so the same genes can be written again with the end
    // marker, which then sits where the next gene would have started.
    EXPECT_EQ(Lines(Run("dump closed.gen").out).back(), "gend " + std::to_string(g.NextOffset()));

    // The second gene has its marker but only two of its eight header bytes. It starts at 4 + 12 +
    // 1 = 17, and the dump must still list the whole gene before it. The 128 in that gene's line
    // is the mutability the writer gives when none is set.
    GeneWriter cut;
    cut.Gene({.type = 1}, {9}).Raw("gene\x01\x02");
    Write("cut.gen", cut, false);
    EXPECT_EQ(Run("dump cut.gen").out, "4 1 0 0 0 0 0 128 0 1\n17 truncated\ngend missing\n");

    m_dir.Write("short.gen", "dna");
    m_dir.Write("old.gen", "dna2genegend");
    // One file is shorter than the 4-byte header, the other is long enough but has a different
    // version digit in it. Both are refused before any gene is listed.
    for (const char* name : {"short.gen", "old.gen"}) {
        r = Run(std::string("dump ") + name);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find("is not a genome file"), std::string::npos) << r.err;
    }
    r = Run("dump missing.gen");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing.gen is missing"), std::string::npos) << r.err;
    EXPECT_EQ(Run("dump").status, 2);
    EXPECT_EQ(Run("wobble x").status, 2);
}

TEST_F(GenomeCommand, FindShowsWhichGenesAReaderExpresses) {
    GeneWriter g;
    // Captures the writer by reference and so gives the current offset at each call. Call it just
    // before adding the gene whose place is wanted.
    auto at = [&g] { return std::to_string(g.NextOffset()); };
    const std::string type6 = at();
    g.Gene({.type = 6, .subtype = 1});
    const std::string subtype5 = at();
    g.Gene({.type = 2, .subtype = 5});
    const std::string organ = at();
    g.Gene({.type = 3, .subtype = 0, .switchOn = 5});
    const std::string bothSexes = at();
    g.Gene({.type = 1, .subtype = 1, .flags = kMale | kFemale});
    const std::string variant3 = at();
    g.Gene({.type = 1, .subtype = 2, .variant = 3});
    g.Gene({.type = 0, .subtype = 0, .flags = kDormant});
    g.Gene({.type = 0, .subtype = 1, .switchOn = 1});  // a stop gene not switched on
    const std::string early = at();
    g.Gene({.type = 1, .subtype = 3, .switchOn = 1});
    const std::string late = at();
    g.Gene({.type = 1, .subtype = 3, .switchOn = 2});
    g.Gene({.type = 1, .subtype = 3, .switchOn = 4});
    Write("g.gen", g);

    struct Case {
        std::string args, out;
    };
    // The last three words are type, subtype and a count of subtypes. A subtype matches by its
    // remainder: 5 is found as 2 when the count is 3. A stored type 6 is found as type 2. A stop
    // line gives the offset where the interrupted search began, not that of the stop gene: 4 when
    // nothing was found before, or 12 past the start of the last gene found, just after its
    // header. Mode 3 also takes genes switched on at an earlier stage, so at stage 2 it finds
    // those of 1 and 2 but not the one of 4.
    const Case cases[] = {
        {"g.gen 2 1 9", type6 + "\nend\n"},
        {"g.gen 2 2 3", subtype5 + "\nend\n"},
        {"g.gen 3 0 1", organ + "\nend\n"},
        {"--sex 1 g.gen 1 1 6", bothSexes + "\nend\n"},
        {"--sex 2 g.gen 1 1 6", bothSexes + "\nend\n"},
        {"--sex 0 g.gen 1 1 6", "end\n"},
        {"--variant 3 g.gen 1 2 6", variant3 + "\nend\n"},
        {"g.gen 1 2 6", "end\n"},
        {"g.gen 0 0 3", "end\n"},
        // Neither the dormant gene nor the one switching on at 1 stops a
        // search at stage 0; at stage 1 the second does, where the search began.
        {"--stop 0,-1,-1 g.gen 1 3 6", "end\n"},
        {"--stage 1 --stop 0,-1,-1 g.gen 1 3 6", "stop 4\n"},
        {"--stage 1 --stop 0,-1,-1 g.gen 3 0 1", organ + "\nstop " + std::to_string(std::stoi(organ) + 12) + "\n"},
        {"--stop -1,-1,2 g.gen 1 3 6", "stop 4\n"},
        {"--stage 2 --mode 3 g.gen 1 3 6", early + "\n" + late + "\nend\n"},
        {"--stage 2 g.gen 1 3 6", late + "\nend\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run("find " + c.args);
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    // A subtype count of 0 and a --stop with two fields instead of three are errors of the command
    // line, found although g.gen itself is good.
    EXPECT_EQ(Run("find g.gen 1 3 0").status, 2);
    EXPECT_EQ(Run("find --stop 1,2 g.gen 1 3 6").status, 2);
}

TEST_F(GenomeCommand, CrossMakesTheSameChildForTheSameSeed) {
    Write("p0.gen", Parent(0));
    Write("p100.gen", Parent(100));
    // The size is 4 for the file header, 77 for the genus gene, 200 × 14 for the others and 4 for
    // the end marker. It guards the digest below: if the writer's layout changes, this fails first
    // and shows that the input moved, not the crossing.
    ASSERT_EQ(fs::file_size(m_dir / "p0.gen"), 2885u);
    Result r = Run("cross --seed 0 --monikers mum,dad p0.gen p100.gen out.gen");
    EXPECT_EQ(r.status, 0) << r.err;
    // The counts and the digest hold for this seed only as long as random numbers are drawn in the
    // same order. A change that draws one more or one fewer will show here even if the child is
    // still well formed.
    EXPECT_EQ(r.out, "crossovers 3 mutations 0\n");
    EXPECT_EQ(MD5HexDigest(m_dir.Read("out.gen")), "c651efc60086bfcf9e2c574b5a7306b3");

    Write("f0.gen", Parent(0, kMutable));
    Write("f100.gen", Parent(100, kMutable));
    // The same bodies, but with the mutable flag on each of the 200 numbered genes and all four
    // chances given as 255, so that mutations do occur and their count is pinned too.
    EXPECT_EQ(Run("cross --seed 7 --chances 255,255,255,255 f0.gen f100.gen out.gen").out,
              "crossovers 2 mutations 107\n");

    // Identical parents give the parent back, the monikers apart; a longer
    // old file is replaced whole.
    m_dir.Write("same.gen", std::string(5000, 'z'));
    EXPECT_EQ(Run("cross --seed 3 p0.gen p0.gen same.gen").status, 0);
    EXPECT_EQ(m_dir.Read("same.gen"), m_dir.Read("p0.gen"));
}

TEST_F(GenomeCommand, CrossRefusesAGeneTooLong) {
    // The limit counts the 12-byte header with the body. A gene of 1024 bytes in all is the
    // longest that passes, and one of 1025 is refused with 1024 bytes counted.
    GeneWriter fits, tooLong;
    fits.Genus(0).Gene({.type = 1}, std::vector<std::uint8_t>(1024 - 12, 1));
    tooLong.Genus(0).Gene({.type = 1}, std::vector<std::uint8_t>(1025 - 12, 1));
    Write("fits.gen", fits);
    Write("long.gen", tooLong);
    EXPECT_EQ(Run("cross --seed 1 fits.gen fits.gen out.gen").status, 0);
    EXPECT_EQ(m_dir.Read("out.gen"), fits.File());

    // The output file exists beforehand, so the last check on it shows that a refused crossing
    // leaves the old contents alone rather than emptying the file first.
    m_dir.Write("kept.gen", "untouched");
    const Result r = Run("cross --seed 1 long.gen long.gen kept.gen");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Genome::CopyGene\n\nA gene is too long to cross over: 1024 bytes counted, fewer than 1024 "
              "allowed.\n");
    EXPECT_EQ(m_dir.Read("kept.gen"), "untouched");
    EXPECT_EQ(Run("cross p0.gen p0.gen out.gen").status, 2);  // --seed is required
}

// The catalogue of the store tests: the genome texts and friendly names
// chosen to show how the word is made.
constexpr char kStoreCatalogue[] =
    "TAG \"genome_error\"\n\"open %s\"\n\"one\"\n\"write %s\"\n\"%s %s\"\n"
    "TAG \"genome_old_dna\"\n\"old %s\"\n"
    "TAG \"genome_too_long_gene\"\n\"long %d %d\"\n"
    "TAG \"Moniker Friendly Names 1\"\n\"ab\"\n"
    "TAG \"Moniker Friendly Names 2\"\n\"\"\n"
    "TAG \"Moniker Friendly Names\"\n\"elevenchars\"\n"
    "TAG \"World Friendly Name\"\n\"store\"\n"
    "TAG \"Pointer Information\"\n\"2 1 1\"\n\"5 2\"\n\"hand\"\n";

// The listing of the store command, sorted by kind of line. Slots are kept in the order printed,
// so an index into the vector is the slot number only while the listing starts at 0 and skips
// none.
struct StoreOutput {
    std::vector<std::string> ops;
    std::vector<std::string> slots;  // "-" for empty
    // moniker -> "GENUS MUTATIONS CROSSOVERS" and its events "TYPE M1 M2"
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> histories;
};

// An event line does not name its moniker: it belongs to the latest history line above it, held in
// current, so the lines must be taken in order. A line with no known first word is the result of
// an operation.
StoreOutput ParseStore(const std::string& out) {
    StoreOutput s;
    std::string current;
    for (const std::string& line : Lines(out)) {
        if (line.rfind("slot ", 0) == 0) {
            // The search starts at 5, after "slot ", and so finds the space behind the number:
            // "slot 3 -" gives "-".
            s.slots.push_back(line.substr(line.find(' ', 5) + 1));
        } else if (line.rfind("history ", 0) == 0) {
            const std::size_t space = line.find(' ', 8);
            current = line.substr(8, space - 8);
            s.histories[current].first = line.substr(space + 1);
        } else if (line.rfind("event ", 0) == 0) {
            s.histories[current].second.push_back(line.substr(6));
        } else {
            s.ops.push_back(line);
        }
    }
    return s;
}

// A generation of at least three digits, a word of four characters and four groups of five
// characters. The first two are captured so that the tests can check them apart from the rest,
// which differs between monikers.
const std::regex kMonikerShape("([0-9]{3,})-(....)-[a-z2-9]{5}-[a-z2-9]{5}-[a-z2-9]{5}-[a-z2-9]{5}");

TEST_F(GenomeCommand, StoreLoadsEngineeredGenomesUnderNewMonikers) {
    m_dir.Write("cat/store-en.catalogue", kStoreCatalogue);
    GeneWriter genus0, genus1, genus2;
    // Both parent monikers are filled in here so that the test can see the load clear them.
    genus0.Genus(0, "someone", "another").Gene({.type = 1}, {1});
    genus1.Genus(1).Gene({.type = 1}, {2});
    genus2.Genus(2).Gene({.type = 1}, {3});
    Write("main/norn1.gen", genus0);
    Write("main/other.gen", genus1);
    Write("main/third.gen", genus2);
    Write("world/norn2.gen", genus1);
    Write("world/only.gen", genus1);
    Write("outside/escape.gen", genus0);

    const Result r =
        Run("store --catalogue cat main world load:0:norn* load:1:other load:2:third load:3:only "
            "load:4:../outside/escape load:5:nothing");
    // A pattern is looked for in the world's copy only when the game's
    // directory has no match; one with a separator matches nothing.
    ASSERT_EQ(r.status, 0) << r.err;
    const StoreOutput s = ParseStore(r.out);
    EXPECT_EQ(s.ops,
              (std::vector<std::string>{"load:0:norn* true", "load:1:other true", "load:2:third true",
                                        "load:3:only true", "load:4:../outside/escape false", "load:5:nothing false"}));
    // Slots 4 and 5, whose loads failed at the end of the list, are not printed at all.
    ASSERT_EQ(s.slots.size(), 4u);
    // The word is the genus's friendly name, repeated or cut to four characters: "ab" becomes
    // "abab" and "elevenchars" becomes "elev". The tags count from 1, so genus 0 uses "Moniker
    // Friendly Names 1", and genus 2, which has no tag of its own, uses the one without a number.
    const std::string words[] = {"abab", "xxxx", "elev", "xxxx"};
    const char* files[] = {"norn1.gen", "other.gen", "third.gen", "only.gen"};
    const int genera[] = {0, 1, 2, 1};
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const std::string& moniker = s.slots[slot];
        std::smatch m;
        ASSERT_TRUE(std::regex_match(moniker, m, kMonikerShape)) << moniker;
        EXPECT_EQ(m[1], "001");
        EXPECT_EQ(m[2], words[slot]);
        const auto& history = s.histories.at(moniker);
        EXPECT_EQ(history.first, std::to_string(genera[slot]) + " 0 0");
        // Event type 2 records where the genome came from: no first moniker, and the name of the
        // file that matched in place of the second.
        EXPECT_EQ(history.second, std::vector<std::string>{std::string("2 - ") + files[slot]});
        // The new file, in the world's copy, with both parent monikers empty.
        const std::string bytes = m_dir.Read("world/" + moniker + ".gen");
        // The size is checked first because the two reads below index into the bytes. The first
        // moniker starts after the file header, the gene header and the genus byte, 4 + 12 + 1,
        // and the second 32 bytes later.
        ASSERT_GT(bytes.size(), 4u + 45u);
        EXPECT_EQ(bytes[4 + 13], '\0');
        EXPECT_EQ(bytes[4 + 45], '\0');
    }
    // Only the first byte of the moniker is cleared. The rest of "someone" stays in the file, so
    // compare these fields as strings that end at the zero.
    EXPECT_EQ(m_dir.Read("world/" + s.slots[0] + ".gen").substr(4 + 14, 6), "omeone");
    // Nothing was made outside the two folders.
    int outside = 0;
    // Counts regular files at any depth. The one expected is escape.gen, put there by the test.
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.path() / "outside"))
        outside += entry.is_regular_file();
    EXPECT_EQ(outside, 1);
}

TEST_F(GenomeCommand, StoreRecordsConceptionClonesAndTwins) {
    m_dir.Write("cat/store-en.catalogue", kStoreCatalogue);
    // The parents have generations 2 and 5, so that the child's 6 shows it is one more than the
    // higher of the two, not the mother's plus one.
    const std::string mum = "002-abab-aaaaa-bbbbb-ccccc-ddddd";
    const std::string dad = "005-abab-eeeee-fffff-ggggg-hhhhh";
    Write("world/" + mum + ".gen", Parent(0));
    Write("world/" + dad + ".gen", Parent(100));
    fs::create_directories(m_dir.path() / "main");
    fs::create_directories(m_dir.path() / "elsewhere");
    Write("elsewhere/m.gen", Parent(7));

    // The operations run from left to right and later ones use the slots filled by earlier ones.
    // The twin copies slot 2, the move takes the crossed genome from slot 5 to 7, and the last
    // cross fails because slot 9 was never filled. A failed operation does not end the run or
    // change its exit status.
    const Result r = Run("store --seed 4 --catalogue cat main world set:0:" + mum + " set:1:" + dad +
                         " conceive:2:0:1:0:0:0:0 clone:3:0 twin:4:0:1:2 cross:5:0:1:0:0:0:0 "
                         "clone:6:../elsewhere/m move:7:5 clear:3 cross:8:0:9:0:0:0:0");
    ASSERT_EQ(r.status, 0) << r.err;
    const StoreOutput s = ParseStore(r.out);
    EXPECT_EQ(s.ops, (std::vector<std::string>{"set:0:" + mum + " true", "set:1:" + dad + " true",
                                               "conceive:2:0:1:0:0:0:0 true", "clone:3:0 true", "twin:4:0:1:2 true",
                                               "cross:5:0:1:0:0:0:0 true", "clone:6:../elsewhere/m false",
                                               "move:7:5 true", "clear:3 done", "cross:8:0:9:0:0:0:0 false"}));
    ASSERT_EQ(s.slots.size(), 8u);
    const std::string child = s.slots[2], twin = s.slots[4], spliced = s.slots[7];
    EXPECT_EQ(child.substr(0, 4), "006-");
    EXPECT_EQ(twin.substr(0, 4), "006-");
    EXPECT_EQ(s.slots[3], "-");
    EXPECT_EQ(s.slots[5], "-");
    EXPECT_EQ(s.slots[6], "-");
    // Twins have the same bytes under different monikers, so the moniker lives in the file's name
    // and not in its contents.
    EXPECT_EQ(m_dir.Read("world/" + twin + ".gen"), m_dir.Read("world/" + child + ".gen"));

    // The clone kept its source's generation and has no parents.
    std::string clone;
    // Slot 3 was cleared, so the clone's moniker can only be learned from the histories, which
    // outlive the slot. It is the one whose first event is of type 14 with mum as its source. If
    // none is found, clone stays empty and the check below fails without reading a file.
    for (const auto& [moniker, history] : s.histories)
        if (!history.second.empty() && history.second[0] == "14 " + mum + " -")
            clone = moniker;
    ASSERT_EQ(clone.substr(0, 4), "002-");
    const std::string cloneBytes = m_dir.Read("world/" + clone + ".gen");
    EXPECT_EQ(cloneBytes[4 + 13], '\0');
    EXPECT_EQ(cloneBytes[4 + 45], '\0');

    const auto& childHistory = s.histories.at(child);
    EXPECT_EQ(childHistory.second, std::vector<std::string>{"0 " + mum + " " + dad});
    EXPECT_EQ(s.histories.at(twin).second, std::vector<std::string>{"0 " + mum + " " + dad});
    EXPECT_EQ(s.histories.at(spliced).second, std::vector<std::string>{"1 " + mum + " " + dad});
    // Setting a slot to an existing moniker records no genus or counts for it, hence the three -1.
    EXPECT_EQ(s.histories.at(mum).first, "-1 -1 -1");
    // Events come in the order of the operations. Conceiving and twinning add an event to both
    // parents and cloning adds one to its source, but the plain cross into slot 5 leaves none with
    // either parent.
    EXPECT_EQ(s.histories.at(mum).second,
              (std::vector<std::string>{"8 " + child + " " + dad, "15 " + clone + " -", "8 " + twin + " " + dad}));
    EXPECT_EQ(s.histories.at(dad).second,
              (std::vector<std::string>{"9 " + child + " " + mum, "9 " + twin + " " + mum}));
    // Crossover counts reach the child's history.
    std::istringstream counts(childHistory.first);
    // The line holds mutations before crossovers, the reverse of what the cross command prints.
    // The variables start at -1 so that a value never read cannot pass for a zero.
    int genus = -1, mutations = -1, crossovers = -1;
    counts >> genus >> mutations >> crossovers;
    EXPECT_EQ(genus, 0);
    EXPECT_EQ(mutations, 0);
    EXPECT_GT(crossovers, 0);
    EXPECT_FALSE(fs::exists(m_dir.path() / "elsewhere" / "m.gen.gen"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path() / "elsewhere"), fs::directory_iterator()), 1);
}

}  // namespace
