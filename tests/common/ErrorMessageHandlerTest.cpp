#include "common/Catalogue.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ErrorMessageHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("c/errors.catalogue",
                  "TAG \"archive_error\"\n\"Cannot load %s\"\n\"Cannot save %s\"\n\"Bad %d of %s\"\n");
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(dir / "c", "en");
    }
    void TearDown() override { theCatalogue().Clear(); }
    TempDir dir;
};

}  // namespace

TEST_F(ErrorMessageHandlerTest, FormatGivesSourceTwoLineFeedsAndTheFormattedText) {
    EXPECT_EQ(ErrorMessageHandler::Format("archive_error", 1, "World::Save", "Attic"),
              "World::Save\n\nCannot save Attic");
    // A catalogue text whose conversions do not fit the arguments is not
    // trusted with them.
    EXPECT_EQ(ErrorMessageHandler::Format("archive_error", 2, "File::Open", "x", 5), "File::Open\n\nBad %d of %s");
    EXPECT_EQ(ErrorMessageHandler::Format("archive_error", 2, "File::Open", 5, "x"), "File::Open\n\nBad 5 of x");
    try {
        ErrorMessageHandler::Format("archive_error", 3, "World::Save", "Attic");
        FAIL();
    } catch (const Catalogue::Err& e) {
        EXPECT_STREQ(e.what(), "Catalogue Error: CLE0012: Index 3 out of range 0 to 2 for tag archive_error");
    }
    EXPECT_THROW(ErrorMessageHandler::Format("no_such_tag", 0, "X::Y"), Catalogue::Err);
}

TEST_F(ErrorMessageHandlerTest, DialogTextEndsWithAnEmptyLineAndTheTimeLine) {
    const std::string withEnd = ErrorMessageHandler::MakeDialogText("message\n");
    EXPECT_EQ(ErrorMessageHandler::MakeDialogText("message"), withEnd);
    ASSERT_EQ(withEnd.rfind("message\n\n", 0), 0u);
    EXPECT_EQ(withEnd.find('\n', 9), std::string::npos);  // one line after the empty one
    EXPECT_EQ(ErrorMessageHandler::MakeDialogText("").substr(0, 2), "\n\n");
}

// theFlightRecorder opens its file once per process, in the current directory
// of the first line it writes: the one test that reads it back does all its
// logging in its own directory.
TEST_F(ErrorMessageHandlerTest, ShowLogsTheMessageAndTheAnswerAndActsOnIt) {
    TempDir cwd(true);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("OMB_DIALOG_ANSWERS", "continue,quit", 1);
    platform::ResetDialogAnswers();
    int quits = 0;
    theErrorMessageHandler().SetQuitHandler([&] { ++quits; });

    EXPECT_EQ(ErrorMessageHandler::Show("archive_error", 0, "World::Load", "Attic"), ErrorMessageHandler::Continue);
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(ErrorMessageHandler::ShowText("fixed %s", "App::Init", "text"), ErrorMessageHandler::Quit);
    EXPECT_EQ(quits, 1);
    // No answer left: Continue, the choice that loses nothing.
    EXPECT_EQ(ErrorMessageHandler::ShowException(BasicException("boom"), "X::Y"), ErrorMessageHandler::Continue);
    // A missing catalogue text shows nothing.
    EXPECT_THROW(ErrorMessageHandler::Show("archive_error", 9, "World::Load"), Catalogue::Err);

    // The dialog can be replaced (the main window's dialog, later).
    std::string shownTitle, shownText;
    theErrorMessageHandler().SetDialog([&](const std::string& title, const std::string& text) {
        shownTitle = title;
        shownText = text;
        return ErrorMessageHandler::Continue;
    });
    ErrorMessageHandler::ShowText("100%", "Own::Dialog");
    theErrorMessageHandler().SetDialog(nullptr);
    theErrorMessageHandler().SetQuitHandler(nullptr);
    EXPECT_EQ(shownTitle, "Own::Dialog");
    EXPECT_EQ(shownText.rfind("100%\n\n", 0), 0u);

    // The engine's other boxes: caption, text and answer go to the log too.
    setenv("OMB_DIALOG_ANSWERS", "yes", 1);
    platform::ResetDialogAnswers();
    platform::MessageBoxRequest request;
    request.caption = "Question";
    request.text = "Really %s?";
    request.buttons = {{platform::DialogAnswer::Yes, "&Yes"}, {platform::DialogAnswer::No, "&No"}};
    EXPECT_EQ(ShowLoggedMessageBox(request), platform::DialogAnswer::Yes);
    EXPECT_EQ(ShowLoggedMessageBox(request), platform::DialogAnswer::No);

    const std::string log = cwd.Read("ombrelian_engine_logfile.txt");
    EXPECT_NE(log.find("Error in: World::Load\nCannot load Attic\n\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Action: Continue\nError in: App::Init\nfixed text\n\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Action: Quit\nQuit button for the ShowErrorMessage() clicked... Signalling Termination...\n\n"
                       "Error in: X::Y\nboom\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error in: Own::Dialog\n100%\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Message box: Question\nReally %s?\nAnswer: yes\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Answer: no\n"), std::string::npos) << log;
}

TEST_F(ErrorMessageHandlerTest, BrutalAbortEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("OMB_DIALOG_ANSWERS", "abort", 1);
            platform::ResetDialogAnswers();
            ErrorMessageHandler::ShowText("bad", "X::Y");
            std::exit(3);  // not reached
        },
        ::testing::ExitedWithCode(255), "");
}
