/*
 * Tests the path from text files to catalogue strings. TextTokenizer splits a stream into tokens,
 * LocalisedFileSearch picks one language variant per base name, and Catalogue stores the strings
 * under tags and ids. Most tests write small files into a TempDir, then compare the stored strings
 * or the exact error text. The classifier test works on the shared theCatalogue and clears it
 * before and after, while the others use local catalogues.
 */
#include "common/Catalogue.h"
#include "common/LocalisedFileSearch.h"
#include "common/TextTokenizer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// The message of the Catalogue::Err that reading content as one file raises,
// or "" when it reads cleanly.
std::string ReadError(Catalogue& catalogue, const TempDir& dir, const std::string& content) {
    // The file name is the same on each call, so the expected error texts can be built from one
    // path. The catalogue is not cleared, so a second call adds to what the first one read.
    dir.Write("t.catalogue", content);
    try {
        catalogue.ReadFile(dir / "t.catalogue");
    } catch (const Catalogue::Err& e) {
        return e.what();
    }
    return "";
}

// Does the same for a lookup or load given as a lambda. An exception of another type is not caught
// and fails the test.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const Catalogue::Err& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Catalogue, ReadsTagsArraysAndLooseStrings) {
    TempDir dir;
    Catalogue catalogue;
    ASSERT_EQ(ReadError(catalogue, dir,
                        "\"loose\"\n"
                        "# a comment line\n"
                        "TAG \"script_error\"\n\"one\" \"two\"\n\"th\\\"ree\\\\\"\n"
                        "* another comment\n"
                        "ARRAY \"Agent Categories\" 2\n\"a\\tb\"\n\"c\\0hidden\"\n"
                        "TAG \"empty\"\n"),
              "");
    EXPECT_STREQ(catalogue.Get("script_error", 0), "one");
    // The file holds a backslash before the quote and another before the backslash, and both
    // escapes are resolved in the stored string.
    EXPECT_STREQ(catalogue.Get("script_error", 2), "th\"ree\\");
    // Line ends do not separate strings: "one" and "two" share a line and still count as two of
    // the three.
    EXPECT_EQ(catalogue.GetTagCount("script_error"), 3);
    EXPECT_STREQ(catalogue.Get("Agent Categories", 0), "a\tb");
    EXPECT_STREQ(catalogue.Get("Agent Categories", 1), "c");  // ends at the zero character
    EXPECT_EQ(catalogue.GetTagCount("empty"), 0);
    // The loose string has an id but no tag.
    const int first = catalogue.GetTagFirstId("script_error");
    // Ids follow reading order, so the loose string, read just before the first tag, has the id
    // one below that tag's first.
    EXPECT_STREQ(catalogue.GetStringById(first - 1), "loose");
    EXPECT_TRUE(catalogue.TagPresent("empty"));
    EXPECT_FALSE(catalogue.TagPresent("Empty"));

    // Comments and white space only: nothing added, nothing raised.
    Catalogue quiet;
    EXPECT_EQ(ReadError(quiet, dir, "# only\n   \n* comments\n"), "");
    EXPECT_FALSE(quiet.TagPresent(""));
}

TEST(Catalogue, ReadingErrorsGiveTheExactTexts) {
    TempDir dir;
    const std::string path = dir / "t.catalogue";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TAG \"a\"\n\"x\"\n12\n", "CLE0014: Unexpected number (in \"" + path + "\", line 2)"},
        {"TAG \"a\"\ntag \"b\"\n", "CLE0008: Syntax error (\"" + path + "\", line 1)"},
        {"Array \"a\" 1\n\"x\"\n", "CLE0008: Syntax error (\"" + path + "\", line 0)"},
        {"TAG 5\n", "CLE0005: Expecting string (in \"" + path + "\", line 0)"},
        {"TAG\n", "CLE0005: Expecting string (in \"" + path + "\", line 1)"},
        {"TAG \"a\"\nTAG \"a\"\n", "CLE0006: Tag identifier clash (tag a in \"" + path + "\", line 1)"},
        {"ARRAY \"a\" \"b\"\n", "CLE0007: Expecting number (in \"" + path + "\", line 0)"},
        {"ARRAY \"a\" -1\n", "CLE0007: Expecting number (in \"" + path + "\", line 0)"},
        {"ARRAY \"a\" 3\n\"x\"\n\"y\"\nTAG \"b\"\n",
         "CLE0011: Number of strings doesn't match array count (tag a in \"" + path + "\", line 3)"},
        {"ARRAY \"a\" 3\n\"x\"\n\"y\"\n",
         "CLE0010: Number of strings doesn't match array count (tag a in \"" + path + "\", line 3)"},
        {"ARRAY \"a\" 99999999999999999999\n\"x\"\n",
         "CLE0010: Number of strings doesn't match array count (tag a in \"" + path + "\", line 2)"},
        {"TAG \"a\"\n\n\"open\n", "CLE0009: Error parsing file (\"" + path + "\", line 3)"},
        {"TAG \"a\"\n\"bad \\q escape\"\n", "CLE0009: Error parsing file (\"" + path + "\", line 1)"},
        {"TAG \"a\"\n\"no end", "CLE0009: Error parsing file (\"" + path + "\", line 1)"},
    };
    for (const auto& [content, expected] : cases) {
        // A new catalogue for each case is needed because many of them define tag "a", and a tag
        // left by the case before would raise the clash error instead.
        Catalogue catalogue;
        EXPECT_EQ(ReadError(catalogue, dir, content), "Catalogue Error: " + expected) << content;
    }

    // As many strings as a file may hold, then one more.
    std::string most = "TAG \"a\"\n";
    // Empty strings count towards the limit too. The tag line and 65536 string lines make 65537
    // line ends, which is the line reported below for the one string too many.
    for (int i = 0; i < Catalogue::kMostStringsPerFile; ++i)
        most += "\"\"\n";
    Catalogue full;
    EXPECT_EQ(ReadError(full, dir, most), "");
    EXPECT_EQ(full.GetTagCount("a"), Catalogue::kMostStringsPerFile);
    Catalogue over;
    EXPECT_EQ(ReadError(over, dir, most + "\"\"\n"),
              "Catalogue Error: CLE0018: More than 65536 strings (in \"" + path + "\", line 65537)");

    Catalogue catalogue;
    EXPECT_EQ(ErrorOf([&] { catalogue.ReadFile(dir / "missing.catalogue"); }),
              "Catalogue Error: CLE0003: Couldn't open \"" + dir / "missing.catalogue" + "\"");
}

TEST(Catalogue, LookupErrorsGiveTheExactTexts) {
    TempDir dir;
    Catalogue catalogue;
    // "half" stays at -1: the file stops with an error inside it.
    ASSERT_EQ(ReadError(catalogue, dir, "TAG \"three\"\n\"a\" \"b\" \"c\"\nTAG \"empty\"\n"), "");
    // This adds to the tags of the first read, so finished, empty and broken tags stand side by
    // side in one catalogue.
    ASSERT_NE(ReadError(catalogue, dir, "TAG \"half\"\n\"x\"\n$\n"), "");
    // The range is printed as 0 to count - 1, which reads "0 to -1" for an empty tag. An unknown
    // tag gives CLE0016 from Get and GetTagFirstId, but CLE0015 from GetTagCount.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { catalogue.Get("empty", 0); }, "CLE0012: Index 0 out of range 0 to -1 for tag empty"},
        {[&] { catalogue.Get("three", 3); }, "CLE0012: Index 3 out of range 0 to 2 for tag three"},
        {[&] { catalogue.Get("three", -1); }, "CLE0012: Index -1 out of range 0 to 2 for tag three"},
        {[&] { catalogue.Get("half", 0); }, "CLE0013: Internal catalogue error, unexpected -1"},
        {[&] { catalogue.Get("nope", 0); }, "CLE0016: Couldn't find Tag \"nope\""},
        {[&] { catalogue.GetTagFirstId("nope"); }, "CLE0016: Couldn't find Tag \"nope\""},
        {[&] { catalogue.GetTagCount("nope"); }, "CLE0015: Couldn't find Tag \"nope\""},
        {[&] { catalogue.GetStringById(12345); }, "CLE0017: Couldn't find string <12345>"},
    };
    for (const auto& [call, expected] : cases)
        EXPECT_EQ(ErrorOf(call), "Catalogue Error: " + expected);
    // GetTagCount hands the -1 back to its caller, while Get raises CLE0013 for the same tag.
    EXPECT_EQ(catalogue.GetTagCount("half"), -1);
    // A tag name holding "%" is quoted as it is.
    EXPECT_EQ(ErrorOf([&] { catalogue.Get("100%s", 0); }), "Catalogue Error: CLE0016: Couldn't find Tag \"100%s\"");
}

TEST(Catalogue, LongErrorTextsAreCut) {
    Catalogue catalogue;
    const std::string tag(2000, 't');
    const std::string message = ErrorOf([&] { catalogue.Get(tag, 0); });
    // The 511 characters are counted after the 17 of the prefix, so the whole message has 528,
    // however long the tag is.
    EXPECT_EQ(message.size(), std::string("Catalogue Error: ").size() + 511);
}

TEST(Catalogue, IdsKeepGrowingAndTagsCannotBeRedefined) {
    TempDir dir;
    dir.Write("game/a.catalogue", "TAG \"shared\"\n\"game\"\n");
    // "own" comes before the clashing tag, so the error strikes when part of this file has already
    // been stored.
    dir.Write("world/b.catalogue", "TAG \"own\"\n\"world\"\nTAG \"shared\"\n\"world\"\n");
    Catalogue catalogue;
    catalogue.ReadDirectory(dir / "game", "en");
    const int firstLoad = catalogue.GetTagFirstId("shared");
    EXPECT_EQ(
        ErrorOf([&] { catalogue.ReadDirectory(dir / "world", "en"); }),
        "Catalogue Error: CLE0006: Tag identifier clash (tag shared in \"" + dir / "world/b.catalogue" + "\", line 2)");
    EXPECT_STREQ(catalogue.Get("shared", 0), "game");  // the game's tag stays
    EXPECT_STREQ(catalogue.Get("own", 0), "world");    // what was read before the error stays

    // Clear forgets the tags but does not reset the id counter. The game's string had firstLoad
    // and the world's "own" had firstLoad + 1, while the refused "shared" used none, so the next
    // string gets firstLoad + 2.
    catalogue.Clear();
    EXPECT_FALSE(catalogue.TagPresent("shared"));
    catalogue.ReadDirectory(dir / "game", "en");
    // Ids were handed out to "shared" and "own" before: the reload goes on after them.
    EXPECT_EQ(catalogue.GetTagFirstId("shared"), firstLoad + 2);
}

TEST(Catalogue, DirectoryErrors) {
    TempDir dir;
    dir.Write("empty/readme.txt", "not a catalogue");
    Catalogue catalogue;
    // A folder without a matching file gives the same error as a folder that does not exist.
    for (const std::string& d : {dir / "empty", dir / "missing"})
        EXPECT_EQ(ErrorOf([&] { catalogue.ReadDirectory(d, "en"); }),
                  "Catalogue Error: CLE0002: Error reading directory \"" + d + "\"");
    // The first failing file ends the loading; later files are not read.
    dir.Write("two/a.catalogue", "TAG \"a\"\nbad\n");
    dir.Write("two/b.catalogue", "TAG \"b\"\n\"b\"\n");
    EXPECT_NE(ErrorOf([&] { catalogue.ReadDirectory(dir / "two", "en"); }), "");
    EXPECT_FALSE(catalogue.TagPresent("b"));
}

TEST(Catalogue, ClassifierTagsFromMostSpecific) {
    TempDir dir;
    // The tags are stored neither from general to specific nor the other way round, so the results
    // below cannot come from file order.
    dir.Write("c/x.catalogue",
              "TAG \"Agent Help 2 15 0\"\n\"genus\"\nTAG \"Agent Help 2 0 0\"\n\"family\"\n"
              "TAG \"Agent Help 2 15 7\"\n\"species\"\n");
    // This catalogue is shared by the whole process, so tags from another test could clash with
    // these or answer the lookups.
    theCatalogue().Clear();
    theCatalogue().ReadDirectory(dir / "c", "en");
    EXPECT_EQ(FindClassifierTag(2, 15, 7, "Agent Help"), "Agent Help 2 15 7");
    // Species 8 has no tag, so it is replaced by 0 and "2 15 0" matches. For 2 16 7 the genus has
    // to become 0 as well, and family 3 has no tag at any step, which gives an empty result.
    EXPECT_EQ(FindClassifierTag(2, 15, 8, "Agent Help"), "Agent Help 2 15 0");
    EXPECT_EQ(FindClassifierTag(2, 16, 7, "Agent Help"), "Agent Help 2 0 0");
    EXPECT_EQ(FindClassifierTag(3, 15, 7, "Agent Help"), "");
    EXPECT_FALSE(theCatalogue().TagPresent("Agent Help 3 15 7"));  // the test adds nothing
    theCatalogue().Clear();
}

TEST(LocalisedFileSearch, ChoosesTheLanguageVariantOfEachBase) {
    TempDir dir;
    struct Case {
        std::vector<std::string> files;
        std::string language;
        std::vector<std::string> expected;
    };
    // One file is kept for each base name, the closest match to the language winning. For "en-us",
    // a-en is taken before a-en-gb, yet a-en-gb alone is still used, so a base is not lost for
    // want of its language. A file without a language beats a foreign one, as a.catalogue does
    // over a-fr for "de". The results need not follow the order in which the files were written,
    // as the case beginning with z.catalogue shows.
    const std::vector<Case> cases = {
        {{"a-en.catalogue", "a-de.catalogue", "b.catalogue"}, "de", {"a-de.catalogue", "b.catalogue"}},
        {{"a-en.catalogue", "a-de.catalogue", "b.catalogue"}, "en", {"a-en.catalogue", "b.catalogue"}},
        {{"a-en-gb.catalogue", "a-en.catalogue"}, "en-us", {"a-en.catalogue"}},     // pass 2
        {{"a-en-gb.catalogue", "a-en.catalogue"}, "en-gb", {"a-en-gb.catalogue"}},  // pass 1
        {{"a-en-gb.catalogue"}, "en-us", {"a-en-gb.catalogue"}},                    // pass 6
        {{"a-EN.catalogue", "a-fr.catalogue"}, "en", {"a-EN.catalogue"}},           // pass 4, not pass 1
        {{"a-EN-us.catalogue", "a-fr.catalogue"}, "de", {"a-EN-us.catalogue"}},     // pass 5
        {{"a-fr.catalogue", "a.catalogue"}, "de", {"a.catalogue"}},                 // pass 3
        {{"a-fr.catalogue", "a-it.catalogue"}, "de", {"a-fr.catalogue"}},           // pass 6, listing order
        {{"z.catalogue", "b-de.catalogue", "m.catalogue", "notes.txt"},
         "de",
         {"b-de.catalogue", "m.catalogue", "z.catalogue"}},
        {{"a-.catalogue"}, "de", {"a-.catalogue"}},
        // The pattern falls back to a match ignoring case only when nothing
        // matches it exactly; the name parts still compare exactly.
        {{"x.Catalogue", "y.catalogue"}, "de", {"y.catalogue"}},
        {{"A-DE.CATALOGUE", "A-de.CATALOGUE"}, "de", {"A-de.CATALOGUE"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own folder, or files left by an earlier one would join in as variants
        // of the same base.
        const std::string sub = "case" + std::to_string(n++);
        for (const auto& f : c.files)
            dir.Write(sub + "/" + f, "");
        std::vector<std::string> names;
        // Given without a trailing "/": one is added.
        ASSERT_TRUE(LocalisedFileSearch::FindFiles(dir / sub, c.language, names, "*.catalogue")) << sub;
        std::vector<std::string> expected;
        for (const auto& e : c.expected)
            expected.push_back(dir / sub + "/" + e);
        // Comparing whole vectors checks the order as well, which matters because Catalogue reads
        // files and hands out ids in it.
        EXPECT_EQ(names, expected) << sub;
    }

    dir.Write("nothing/readme.txt", "");
    std::vector<std::string> names;
    EXPECT_FALSE(LocalisedFileSearch::FindFiles(dir / "nothing", "en", names, "*.catalogue"));
    EXPECT_FALSE(LocalisedFileSearch::FindFiles(dir / "absent", "en", names, "*.catalogue"));
}

TEST(LocalisedFileSearch, ReadsOnlyTheChosenVariants) {
    TempDir dir;
    dir.Write("c/a-en.catalogue", "TAG \"a\"\n\"english\"\n");
    dir.Write("c/a-de.catalogue", "TAG \"a\"\n\"deutsch\"\n");
    dir.Write("c/b.catalogue", "TAG \"b\"\n\"plain\"\n");
    // This folder's name matches the pattern. If it were taken for a file or searched,
    // ReadDirectory would raise an error and the test would fail.
    dir.Write("c/folder.catalogue/inner.catalogue", "not read");
    Catalogue catalogue;
    // Both variants define tag "a", so reading the two of them would end in a clash.
    catalogue.ReadDirectory(dir / "c", "de");
    EXPECT_STREQ(catalogue.Get("a", 0), "deutsch");
    // a-de.catalogue was read first, then b.catalogue.
    EXPECT_EQ(catalogue.GetTagFirstId("b"), catalogue.GetTagFirstId("a") + 1);
}

TEST(LocalisedFileSearch, SplitsNamesIntoTheirParts) {
    // The directory runs to the last separator of either kind. The first dash ends the base and
    // the second the language, so later dashes stay in the sublanguage, and the extension starts
    // at the first dot, not the last.
    const auto r = LocalisedFileSearch::SplitPath("dir/sub\\foo-en-gb-x.tar.gz");
    EXPECT_EQ(r.directory, "dir/sub\\");
    EXPECT_EQ(r.base, "foo");
    EXPECT_EQ(r.language, "en");
    EXPECT_EQ(r.sublanguage, "gb-x");
    EXPECT_EQ(r.extension, ".tar.gz");
    // A colon also ends the directory part.
    const auto plain = LocalisedFileSearch::SplitPath("c:name");
    EXPECT_EQ(plain.directory, "c:");
    EXPECT_EQ(plain.base, "name");
    EXPECT_EQ(plain.extension, "");
}

TEST(TextTokenizer, SplitsTokensAndCountsLines) {
    struct Case {
        std::string input;
        std::vector<std::pair<int, std::string>> tokens;  // up to and including the final type
        int lines;
    };
    using T = TextTokenizer;
    // A symbol runs on to white space, so quotes and "#" inside it are plain characters, and a
    // comment can begin only where a token would. A number stops at the first character that is
    // not a digit, which splits "12abc" in two. An error token keeps the text read before the
    // fault, and a line end inside a string is an error that still counts as a line.
    const std::vector<Case> cases = {
        {"TAG\"x\"", {{T::Symbol, "TAG\"x\""}, {T::EndOfInput, ""}}, 0},
        {"12abc", {{T::Number, "12"}, {T::Symbol, "abc"}, {T::EndOfInput, ""}}, 0},
        {"TAG#1 #comment \"no\"\nx", {{T::Symbol, "TAG#1"}, {T::Symbol, "x"}, {T::EndOfInput, ""}}, 1},
        {"*star\r\n\t\v\f\"s\"", {{T::QuotedString, "s"}, {T::EndOfInput, ""}}, 1},
        {"\"closed\"", {{T::QuotedString, "closed"}, {T::EndOfInput, ""}}, 0},
        {"\"open", {{T::Error, "open"}}, 0},
        {"\"a\nb\"", {{T::Error, "a"}}, 1},
        {"\"\\\"\\0\\\\\\n\\r\\t\"", {{T::QuotedString, std::string("\"\0\\\n\r\t", 6)}, {T::EndOfInput, ""}}, 0},
        {"\"bad\\x\"", {{T::Error, "bad"}}, 0},
        {"-1", {{T::Symbol, "-1"}, {T::EndOfInput, ""}}, 0},
        {"\x01rest", {{T::Symbol, ""}}, 0},
        {"# only a comment", {{T::EndOfInput, ""}}, 0},
        {"\xc3\xa9t\xc3\xa9 x", {{T::Symbol, "\xc3\xa9t\xc3\xa9"}, {T::Symbol, "x"}, {T::EndOfInput, ""}}, 0},
    };
    for (const auto& c : cases) {
        std::istringstream stream(c.input);
        TextTokenizer tokenizer(stream);
        // Starting from a non-empty value shows that GetToken clears the text even at the end of
        // input.
        std::string token = "stale";
        for (const auto& [type, text] : c.tokens) {
            EXPECT_EQ(tokenizer.GetToken(token), type) << c.input;
            EXPECT_EQ(token, text) << c.input;
        }
        EXPECT_EQ(tokenizer.GetLineCount(), c.lines) << c.input;
    }
}

// Every kept input of the catalogue fuzzer (seeds and any that ever crashed
// the reader) ends in a catalogue or a Catalogue::Err.
TEST(Catalogue, KeptFuzzInputsAreReadOrRefused) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OMB_FIXTURES_DIR "/fuzz/catalogue")) {
        Catalogue catalogue;
        try {
            catalogue.ReadFile(entry.path().string());
        } catch (const Catalogue::Err& e) {
            // rfind with position 0 looks at the start of the message only, so this is a prefix
            // test.
            EXPECT_EQ(std::string(e.what()).rfind("Catalogue Error: CLE00", 0), 0u);
        }
        ++files;
    }
    // Without a minimum, an empty folder would let the test pass with nothing read.
    EXPECT_GE(files, 4);
}
