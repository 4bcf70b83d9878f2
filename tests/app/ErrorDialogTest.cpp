// The error dialog's three answers and the script-error dialog's five, taken
// headless from OMB_DIALOG_ANSWERS, with the program's quit handler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AppTestSupport.h"
#include "app/OmbrelianMain.h"
#include "common/ProgressDialog.h"
#include "app/RuntimeErrorDialog.h"
#include "common/Catalogue.h"
#include "common/ErrorMessageHandler.h"
#include "common/FlightRecorder.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

namespace {

// Answers are used up in turn across dialogs, so the reset follows the setting of the variable:
// the next dialog then starts on the new list.
void Answer(const char* answers) {
    setenv("OMB_DIALOG_ANSWERS", answers, 1);
    platform::ResetDialogAnswers();
}

// A log that does not exist yet reads as an empty string, so the length taken before a test's own
// writing is then 0.
std::string ReadLog() {
    std::ifstream file("ombrelian_engine_logfile.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ErrorDialog, ContinueGoesOnAndQuitSignalsAnOrderlyQuit) {
    theErrorMessageHandler().SetQuitHandler(SignalQuit);
    theFlightRecorder().SetCategories(17);
    // The log file is shared with whatever ran in this directory before:
    // only what this test writes is looked at.
    const std::size_t before = ReadLog().size();
    // The flag is shared by the whole process: cleared here so that a raised flag comes from the
    // Quit answer, and again after the check for later tests.
    theShellFlags().terminate = false;
    Answer("continue,quit");

    EXPECT_EQ(ErrorMessageHandler::ShowErrorMessage("First problem", "Test::First"), ErrorMessageHandler::Continue);
    EXPECT_FALSE(theShellFlags().terminate);
    EXPECT_EQ(ErrorMessageHandler::ShowErrorMessage("Second problem\n", "Test::Second"), ErrorMessageHandler::Quit);
    EXPECT_TRUE(theShellFlags().terminate);
    theShellFlags().terminate = false;

    const std::string log = ReadLog().substr(before);
    const auto first = log.find("Error in: Test::First");
    const auto cont = log.find("Action: Continue");
    const auto second = log.find("Error in: Test::Second");
    const auto quit = log.find("Action: Quit");
    const auto signalled = log.find("Quit has been signalled...");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_LT(first, cont);
    EXPECT_LT(cont, second);
    EXPECT_LT(second, quit);
    EXPECT_LT(quit, signalled);
}

TEST(ErrorDialogDeathTest, BrutalAbortEndsTheProcessAtOnce) {
    // The block runs in a child process, so its answer list does not reach the other tests. Exit
    // code 3 would mean that the dialog returned.
    EXPECT_EXIT(
        {
            Answer("abort");
            theShellFlags().terminate = false;
            ErrorMessageHandler::ShowErrorMessage("Fatal", "Test::Abort");
            std::exit(3);  // never reached
        },
        ::testing::ExitedWithCode(255), "Answer: abort");
}

TEST(RuntimeErrorDialog, EachButtonGivesItsAnswerAndADisabledCheckBoxStaysClear) {
    apptest::LoadDemoCatalogue();
    // One answer for each of the first five Show calls: four in the loop, and ok for the one after
    // the check box is disabled. They come back as 1 to 5 in this order.
    Answer("continue,no,abort,quit,ok");
    RuntimeErrorDialog dialog;
    dialog.SetText("Agent: 1 2 3\nDivision by zero.");
    EXPECT_EQ(dialog.GetText(), "Agent: 1 2 3\r\nDivision by zero.");
    dialog.SetCheckBox(true);
    std::vector<int> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(dialog.Show());
    EXPECT_TRUE(dialog.IsCheckBoxChecked());
    dialog.EnableCheckBox(false);
    answers.push_back(dialog.Show());
    EXPECT_FALSE(dialog.IsCheckBoxChecked());
    EXPECT_EQ(answers, (std::vector<int>{1, 2, 3, 4, 5}));
    // With no answer left the script goes on.
    EXPECT_EQ(dialog.Show(), 1);
}

TEST(ProgressDialog, FullAfterItsStepsAndItsCaptionNeedsTheCatalogue) {
    apptest::LoadDemoCatalogue();
    ProgressDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetCaption(), theCatalogue().Get("system_title", 0));
    dialog.SetRange(10);
    // Two steps more than the range: the position must stop at 10 rather than reach 12.
    for (int i = 0; i < 12; ++i)
        dialog.Step();
    EXPECT_EQ(dialog.GetPosition(), 10);
    dialog.SetText("");
    EXPECT_EQ(dialog.GetText(), "");

    // The constructor takes its caption from the catalogue, so an empty one makes it throw. The
    // catalogue is shared, hence the reload afterwards.
    theCatalogue().Clear();
    EXPECT_THROW(ProgressDialog{nullptr}, Catalogue::Err);
    apptest::LoadDemoCatalogue();
}

TEST(ProgressDialog, HeadlessItWritesItsTextAndMakesNoWindowEvenUnderAMainWindow) {
    apptest::LoadDemoCatalogue();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    HWND main = platform::SystemWindow::Create("main", 64, 48, nullptr);
    ASSERT_NE(main, nullptr);
    // The cast gives both elements the type HWND; with a bare nullptr the list would have no
    // single type to deduce.
    for (HWND parent : {static_cast<HWND>(nullptr), main}) {
        SCOPED_TRACE(parent ? "main window" : "none");
        // Capturing spans the whole inner block, so anything the dialog's destructor writes counts
        // too. The empty text must add no line.
        testing::internal::CaptureStderr();
        {
            ProgressDialog dialog(parent);
            EXPECT_FALSE(dialog.HasWindow());
            dialog.SetText("Converting images");
            dialog.SetText("");
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(theCatalogue().Get("system_title", 0)) + ": Converting images\n");
    }
    platform::SystemWindow::Destroy(main);
    platform::MainMessageQueue().Clear();
}

}  // namespace
