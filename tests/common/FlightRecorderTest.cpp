/*
 * Writes log lines through short-lived FlightRecorder objects and compares the resulting file line
 * by line. The header comes with the first line that passes the category mask and the footer when
 * the recorder is destroyed, so tests that expect a footer end the recorder's scope before
 * reading. The log name is relative, and each test reads it back from its own temporary folder.
 */
#include "common/FlightRecorder.h"
#include "common/Version.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

namespace {

const char* const kLogName = "ombrelian_engine_logfile.txt";

// Blank lines are kept as empty strings, while the line end that closes the text adds no extra
// entry, so the line counts below are exact.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST(FlightRecorder, WritesHeaderLinesAndFooterAroundOneRun) {
    TempDir dir(true);
    {
        FlightRecorder recorder;
        // Every category until the mask is set.
        recorder.Log(16, "trace %d", 1);
        // The text arrives as an argument, so its own "%" and "%d" must come out unchanged.
        recorder.Log(1, "%s", "50% of %d done");
        recorder.Log(1, "ends with a line end\n");
        recorder.SetCategories(1);
        recorder.Log(16, "not written");
        // Sharing one bit with the mask is enough: 17 & 1 is 1, so this is written, while 16 & 1
        // is 0.
        recorder.Log(17, "both %s", "bits");
    }
    const auto lines = Lines(dir.Read(kLogName));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], std::string(52, '-'));
    const std::regex timeLine(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 123]\d \d\d:\d\d:\d\d \d{4}( - .+)? - 1\.158)");
    EXPECT_TRUE(std::regex_match(lines[1].substr(12), timeLine)) << lines[1];
    EXPECT_EQ(lines[1].substr(0, 12), "LOG STARTED ");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "trace 1");
    EXPECT_EQ(lines[4], "50% of %d done");
    EXPECT_EQ(lines[5], "ends with a line end");
    // The logged text brought its own line end and the recorder added another, which leaves this
    // blank line.
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "both bits");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9].substr(0, 10), "LOG ENDED ");
    EXPECT_TRUE(std::regex_match(lines[9].substr(10), timeLine)) << lines[9];
}

TEST(FlightRecorder, NothingLoggedLeavesNoFileAndRunsAppend) {
    TempDir dir(true);
    {
        FlightRecorder recorder;
        recorder.SetCategories(1);
        recorder.Log(16, "outside the mask");
    }
    EXPECT_FALSE(dir.Exists(kLogName));
    for (int run = 0; run < 2; ++run) {
        FlightRecorder recorder;
        recorder.Log(1, "run %d", run);
    }
    const auto lines = Lines(dir.Read(kLogName));
    // Each run takes six lines: dashes, start, blank, text, blank, end. The second run therefore
    // starts at index 6 and has its text at index 9.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[3], "run 0");
    EXPECT_EQ(lines[6], std::string(52, '-'));
    EXPECT_EQ(lines[9], "run 1");
}

TEST(FlightRecorder, LongLinesAreCut) {
    TempDir dir(true);
    {
        FlightRecorder recorder;
        recorder.Log(1, "%s", std::string(2000, 'x'));
    }
    EXPECT_EQ(Lines(dir.Read(kLogName))[3], std::string(510, 'x'));
}

TEST(FlightRecorder, UnwritablePlaceLogsNothingAndTriesAgain) {
    TempDir dir(true);
    std::filesystem::create_directory(kLogName);  // a folder where the file should be
    FlightRecorder recorder;
    recorder.Log(1, "lost");
    std::filesystem::remove(kLogName);
    recorder.Log(1, "kept");
    // The recorder is still alive here, so the line must reach the file during Log itself. There
    // are three header lines plus "kept" and no footer yet; "lost" is not held back for the later
    // attempt.
    const auto lines = Lines(dir.Read(kLogName));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "kept");
}

TEST(Version, EngineVersionAndTimeLine) {
    EXPECT_EQ(GetEngineVersionString(), "1.158");
    const std::string line = MakeTimeUserVersionLine();
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\w{3} \w{3} [ 123]\d \d\d:\d\d:\d\d \d{4}( - .+)? - 1\.158)")))
        << line;
}
