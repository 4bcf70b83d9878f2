// Building a resource file from a script when the journal folder asked for
// does not exist: without a world there is no world's journal folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "skiv/MachineTestSupport.h"
#include "support/TestAppHost.h"

class PrayMakeWithoutWorld : public machine_test::ScriptTest {};

TEST_F(PrayMakeWithoutWorld, TheWorldsJournalFolderIsNotFound) {
    const TestAppHost withoutWorld;
    const std::filesystem::path before = std::filesystem::current_path();
    const machine_test::RunResult result = machine_test::RunScript("outv pray make 0 \"a.txt\" 0 \"a.agents\" va00");
    EXPECT_TRUE(result.failed);
    std::string expected = SkivText(104);
    expected.replace(expected.find("%s"), 2, "Journal Folder not found");
    EXPECT_EQ(result.error, expected);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(std::filesystem::current_path(), before);
}
