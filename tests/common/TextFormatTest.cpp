/*
 * Checks a printf-like formatter that matches each conversion against the type of the argument
 * really passed: a fitting one is formatted, another is left in the text as written. One test
 * compares a table of results with the expected texts, and the other covers the variant whose
 * first argument caps the length of the result.
 */
#include "common/TextFormat.h"

#include <gtest/gtest.h>

#include <cstdint>

// A conversion that does not fit still uses up its argument, so "%d then %s" with "x" and "y"
// gives "%d then y". Inserted text is not scanned again for conversions.
TEST(TextFormat, MatchingConversionsAreFormattedOthersPrintedAsWritten) {
    struct Case {
        const char* name;
        std::string got;
        std::string expected;
    };
    const std::string path = "C:/x";
    // The argument decides the width of a number: -1 as an int gives 4294967295 under %u, while a
    // 64-bit -1 gives sixteen hex digits under %x. The row with a zero character passes a length
    // of 5, so the view runs past the zero and only the formatter can stop there.
    const Case cases[] = {
        {"percent pair", FormatText("100%% sure"), "100% sure"},
        {"string", FormatText("Cannot save %s", "Attic"), "Cannot save Attic"},
        {"std::string", FormatText("[%s]", path), "[C:/x]"},
        {"int with flags and width", FormatText("%-5d|%05d|%+d", 42, 7, 3), "42   |00007|+3"},
        {"negative", FormatText("%d %i", -12, -1), "-12 -1"},
        {"unsigned sees the argument's own width", FormatText("%u %x", -1, std::int64_t{-1}),
         "4294967295 ffffffffffffffff"},
        {"hex upper and octal", FormatText("%X %o %#x", 255, 8, 255), "FF 10 0xff"},
        {"length modifiers accepted", FormatText("%ld %lld %hd", 5, 6L, 7), "5 6 7"},
        {"char", FormatText("<%c>", 'A'), "<A>"},
        {"double", FormatText("%.2f %g %e", 1.5, 0.25, 100.0), "1.50 0.25 1.000000e+02"},
        {"string precision and width", FormatText("[%.3s][%6s][%-4s]", "abcdef", "ab", "x"), "[abc][    ab][x   ]"},
        {"int where string expected", FormatText("Cannot save %s", 12), "Cannot save %s"},
        {"string where int expected", FormatText("id %d", "seven"), "id %d"},
        {"double where int expected", FormatText("%d", 2.5), "%d"},
        {"int where double expected", FormatText("%.1f", 2), "%.1f"},
        {"mismatch keeps later arguments in place", FormatText("%d then %s", "x", "y"), "%d then y"},
        {"no argument left", FormatText("%s and %s", "one"), "one and %s"},
        {"no arguments at all", FormatText("%d%%"), "%d%"},
        {"%n never", FormatText("a%nb", 5), "a%nb"},
        {"%p never", FormatText("%p", 5), "%p"},
        {"unknown conversion", FormatText("%y %k", 1, 2), "%y %k"},
        {"lone percent at end", FormatText("50%"), "50%"},
        {"huge width is not a request", FormatText("%99999999d", 1), "%99999999d"},
        {"percent inside an argument stays", FormatText("%s", "100% %d %n"), "100% %d %n"},
        {"format ends at a zero character", FormatText(std::string_view("ab\0%s", 5), "x"), "ab"},
        {"extra arguments ignored", FormatText("plain", 1, "two"), "plain"},
        {"bool counts as an integer", FormatText("%d", true), "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(TextFormat, ResultIsCutToTheLimit) {
    EXPECT_EQ(FormatTextLimited(5, "%s", "abcdefgh"), "abcde");
    // The limit may fall inside a number: "ab12345cd" cut to 4 is "ab12".
    EXPECT_EQ(FormatTextLimited(4, "ab%dcd", 12345), "ab12");
    EXPECT_EQ(FormatTextLimited(511, "%s", std::string(2000, 'x')).size(), 511u);
    // A width far beyond the limit neither hangs nor overruns.
    EXPECT_EQ(FormatTextLimited(10, "%4000d", 1), std::string(10, ' '));
}
