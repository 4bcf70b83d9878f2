// The help commands and DBG: HTML run as scripts: their output, their
// operands, and the machine without an output stream.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "MachineTestSupport.h"
#include "skiv/RequestManager.h"

namespace {

using machine_test::RunResult;
using machine_test::RunScript;
using machine_test::ScriptRun;

class DocumentationHelp : public machine_test::ScriptTest {};

// Gives the page as the function writes it when called directly, so the script output can be
// compared with it byte for byte.
std::string Page(bool alphabetical) {
    std::ostringstream out;
    SKIVDescription::WriteHTMLDocumentation(out, alphabetical);
    return out.str();
}

TEST_F(DocumentationHelp, HelpListsEveryNameThenTheClosingSentence) {
    RunResult result = RunScript("help");
    ASSERT_TRUE(result.finished) << result.error;
    EXPECT_EQ(result.output, "SKIV commands are: " + SKIVDescription::GetAllNames() +
                                 "\nUse MANN \"command\" and APRO \"search string\" for more information.");
    // The comparison above takes its list from GetAllNames, so this literal fixes the start on its
    // own: 19 characters of opening text and two names of five characters, each with its space.
    EXPECT_EQ(result.output.substr(0, 29), "SKIV commands are: ABSV ACCG ");
}

TEST_F(DocumentationHelp, MannGivesTheFormattedHelpOfEveryMatch) {
    RunResult result = RunScript("mann \"endi\"");
    ASSERT_TRUE(result.finished) << result.error;
    EXPECT_EQ(result.output, "ENDI (command) \nCloses a DOIF...ELIF...ELSE... set.");

    // A command and a function of the same name, and a second word by its
    // full name.
    result = RunScript("sets va00 \"accg\" mann va00 outs \"|\" mann \"pat: cmra\"");
    ASSERT_TRUE(result.finished) << result.error;
    EXPECT_EQ(result.output, SKIVDescription::GetHelp("ACCG") + "|" + SKIVDescription::GetHelp("PAT: CMRA"));
    // Both entries come from the one mann call. The second check includes the blank line that
    // parts them.
    EXPECT_NE(result.output.find("ACCG (command) acceleration (float) \n"), std::string::npos);
    EXPECT_NE(result.output.find("\n\nACCG (float) \n"), std::string::npos);

    // A word that matches nothing gives empty output and is not an error: the script still
    // finishes.
    result = RunScript("mann \"nosuchword\"");
    ASSERT_TRUE(result.finished) << result.error;
    EXPECT_EQ(result.output, "");
}

TEST_F(DocumentationHelp, AproFindsRowsByAWordOfTheirHelp) {
    RunResult result = RunScript("apro \"METAROOM\"");
    ASSERT_TRUE(result.finished) << result.error;
    // The script searches in upper case and the expected text in lower case, so equality also
    // shows that case does not matter.
    EXPECT_EQ(result.output, SKIVDescription::Apropos("metaroom"));
    for (const char* name : {"ADDB ", "ADDM ", "META "})
        EXPECT_NE(result.output.find(name), std::string::npos) << name;
    EXPECT_EQ(result.output.find("ENDI "), std::string::npos);
}

TEST_F(DocumentationHelp, DbgHtmlWritesThePageInTheOrderAsked) {
    const std::string alphabetical = Page(true);
    const std::string byCategory = Page(false);
    // Were the two pages equal, the cases below could not tell which order was written.
    ASSERT_NE(alphabetical, byCategory);
    struct Case {
        const char* source;
        const std::string* page;
    };
    // Of the values tried, only 0 selects the alphabetical page; 1, 5 and -1 all select
    // categories. The last case passes the 0 through a variable.
    const Case cases[] = {
        {"dbg: html 0", &alphabetical},
        {"dbg: html 1", &byCategory},
        {"dbg: html 5", &byCategory},
        {"dbg: html -1", &byCategory},
        {"setv va00 0 dbg: html va00", &alphabetical},
    };
    for (const Case& c : cases) {
        RunResult result = RunScript(c.source);
        ASSERT_TRUE(result.finished) << c.source << ": " << result.error;
        EXPECT_TRUE(result.output == *c.page) << c.source;
    }
}

TEST_F(DocumentationHelp, WithoutAnOutputStreamEachFailsAfterItsOperand) {
    struct Case {
        const char* source;
        int message;
    };
    // The message number shows which check came first: 94 where the operand is good or absent, 18
    // or 28 where its type is wrong.
    const Case cases[] = {
        {"help", 94},
        {"mann \"endi\"", 94},
        {"apro \"x\"", 94},
        {"dbg: html 0", 94},
        // The operands are fetched before the stream is tested.
        {"setv va00 1 mann va00", 18},
        {"setv va00 1 apro va00", 18},
        {"sets va00 \"a\" dbg: html va00", 28},
    };
    for (const Case& c : cases) {
        ScriptRun run(c.source);
        ASSERT_TRUE(run.Compiled()) << c.source << ": " << run.CompileError();
        // The stream is taken away after compiling and before the start, so the failure belongs to
        // the running command.
        run.machine.SetOutputStream(nullptr, false);
        run.Start();
        RunResult result = run.Update(-1);
        EXPECT_TRUE(result.failed) << c.source;
        EXPECT_EQ(result.error, SkivText(c.message)) << c.source;
    }
}

// An outside tool's request for the page gets it whole within the reply area.
TEST_F(DocumentationHelp, PageThroughARequest) {
    const std::string page = Page(true);
    // The fill is not zero, so the zero byte that ends the string read below must have been
    // written by the reply.
    std::vector<char> area(1048576, '\x7f');
    RequestManager::ReplyStream reply(area.data(), area.size());
    auto runner = MakeRequestScriptRunner();
    EXPECT_TRUE(runner->Execute("dbg: html 0", reply));
    const std::size_t length = reply.Terminate();
    // The length counts the terminating zero, hence one more than the page.
    EXPECT_EQ(length, page.size() + 1);
    EXPECT_TRUE(std::string(area.data()) == page);
}

}  // namespace
