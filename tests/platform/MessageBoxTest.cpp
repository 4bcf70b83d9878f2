/*
 * Checks how message boxes are answered without a display, and a few clock and user name calls.
 * Answers puts a list of words in the environment and resets the reader; each box shown then uses
 * words from that list, and falls back to a default choice when a word does not fit or none is
 * left. The list is shared by the whole process, so a test that shows boxes sets its own first.
 */
#include "platform/MessageBox.h"
#include "platform/Time.h"
#include "platform/UserName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

using platform::DialogAnswer;

platform::MessageBoxRequest Box(std::vector<DialogAnswer> answers) {
    platform::MessageBoxRequest request;
    request.caption = "Caption";
    request.text = "Text";
    for (auto a : answers)
        request.buttons.push_back({a, platform::DialogAnswerName(a)});
    return request;
}

// Null takes the variable away, which leaves boxes to their default choice.
void Answers(const char* value) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (value)
        setenv("OMB_DIALOG_ANSWERS", value, 1);
    else
        unsetenv("OMB_DIALOG_ANSWERS");
    // Must come after the environment is changed, so that the next box goes by the new list and
    // not by what an earlier test left of its own.
    platform::ResetDialogAnswers();
}

}  // namespace

TEST(MessageBox, HeadlessAnswersAreTakenInOrderThenTheSafeChoice) {
    // The space before "ignore" is deliberate: it must not keep the word from being recognised.
    // The five words serve the five boxes up to the Yes below.
    Answers("retry, ignore,quit,bogus,yes");
    EXPECT_TRUE(platform::IsHeadless());
    const auto retryBox = Box({DialogAnswer::Abort, DialogAnswer::Retry, DialogAnswer::Ignore});
    EXPECT_EQ(platform::ShowMessageBox(retryBox), DialogAnswer::Retry);
    EXPECT_EQ(platform::ShowMessageBox(retryBox), DialogAnswer::Ignore);
    // "quit" is not offered by a yes/no box: it is used up and the box says No.
    const auto yesNo = Box({DialogAnswer::Yes, DialogAnswer::No});
    EXPECT_EQ(platform::ShowMessageBox(yesNo), DialogAnswer::No);
    EXPECT_EQ(platform::ShowMessageBox(yesNo), DialogAnswer::No);  // "bogus"
    EXPECT_EQ(platform::ShowMessageBox(yesNo), DialogAnswer::Yes);

    // None left: the choice that loses nothing.
    struct Case {
        std::vector<DialogAnswer> buttons;
        DialogAnswer expected;
    };
    // The button order does not decide: Cancel and No win from second place. With only Ok, or with
    // no buttons at all, the answer is Ok.
    const Case cases[] = {
        {{DialogAnswer::Continue, DialogAnswer::Quit, DialogAnswer::Abort}, DialogAnswer::Continue},
        {{DialogAnswer::Ok, DialogAnswer::Cancel}, DialogAnswer::Cancel},
        {{DialogAnswer::Yes, DialogAnswer::No}, DialogAnswer::No},
        {{DialogAnswer::Ok}, DialogAnswer::Ok},
        {{}, DialogAnswer::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ShowMessageBox(Box(c.buttons)), c.expected);

    // A frozen-script prompt names its own answer.
    auto frozen = Box({DialogAnswer::Continue, DialogAnswer::Abort});
    // Without this the box would answer Continue, as the first case above does with Abort also on
    // offer.
    frozen.headlessAnswer = DialogAnswer::Abort;
    EXPECT_EQ(platform::ShowMessageBox(frozen), DialogAnswer::Abort);
}

TEST(MessageBox, WritesCaptionTextAndAnswerToStandardError) {
    Answers("yes");
    testing::internal::CaptureStderr();
    platform::ShowMessageBox(Box({DialogAnswer::Yes, DialogAnswer::No}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dialog: Caption\nText\nAnswer: yes\n");
    Answers(nullptr);
    EXPECT_EQ(platform::ShowMessageBox(Box({DialogAnswer::Yes, DialogAnswer::No})), DialogAnswer::No);
}

TEST(MessageBox, AnswerNamesRoundTrip) {
    // Covers the values from 0 to Quit, so it relies on them being without gaps and on Quit being
    // the last; an answer added after it would go untested.
    for (int i = 0; i <= static_cast<int>(DialogAnswer::Quit); ++i) {
        const auto answer = static_cast<DialogAnswer>(i);
        EXPECT_EQ(platform::DialogAnswerFromName(platform::DialogAnswerName(answer)), answer);
    }
    // Names are matched by case: "yes" is an answer, "Yes" is none.
    EXPECT_FALSE(platform::DialogAnswerFromName("Yes"));
}

TEST(PlatformTime, ClocksMoveForwardAndLocalTimeIsSane) {
    const auto t0 = platform::timeGetTime();
    const auto c0 = platform::QueryPerformanceCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Unsigned 32-bit subtraction stays right when the millisecond count wraps round between the
    // readings. The limit is 15 for a sleep of 20, which leaves room for a coarse clock.
    EXPECT_GE(static_cast<std::uint32_t>(platform::timeGetTime() - t0), 15u);
    // A hundredth of the frequency is 10 ms of ticks, half the time slept.
    EXPECT_GE(platform::QueryPerformanceCounter() - c0, platform::QueryPerformanceFrequency() / 100);
    const auto now = platform::GetLocalTime();
    EXPECT_GE(now.wYear, 2020);
    EXPECT_TRUE(now.wMonth >= 1 && now.wMonth <= 12);
    EXPECT_TRUE(now.wDay >= 1 && now.wDay <= 31);
    EXPECT_LE(now.wDayOfWeek, 6);
    EXPECT_GT(platform::SecondsSince1970(), 1577836800);
    std::string user;
    // Having no user name to give is accepted; only success with an empty name is wrong.
    if (platform::GetUserName(user))
        EXPECT_FALSE(user.empty());
}

// "tick" words before the button's word tick the check box; a disabled box
// uses them up and stays as it was; a box without one takes "tick" as an
// answer that does not fit.
TEST(MessageBox, TickAnswersTickTheCheckBox) {
    struct Case {
        const char* answers;
        bool hasCheckBox, enabled, initially;
        DialogAnswer answer;
        bool checked;
    };
    // Ticking sets the box and does not toggle it, so two ticks still leave it checked. "tick"
    // alone checks it and then finds no word for a button, so the default, Continue, is the
    // answer. Without a check box "tick" is itself the unfitting answer, and "ok" is left unused.
    const Case cases[] = {
        {"tick,ok", true, true, false, DialogAnswer::Ok, true},
        {"tick,tick,ok", true, true, false, DialogAnswer::Ok, true},
        {"ok", true, true, false, DialogAnswer::Ok, false},
        {"ok", true, true, true, DialogAnswer::Ok, true},
        {"tick", true, true, false, DialogAnswer::Continue, true},
        {"tick,ok", true, false, false, DialogAnswer::Ok, false},
        {"tick,ok", false, true, false, DialogAnswer::Continue, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        Answers(c.answers);
        auto box = Box({DialogAnswer::Continue, DialogAnswer::Ok});
        if (c.hasCheckBox)
            box.checkBox = platform::MessageBoxCheckBox{"&Show it", c.initially, c.enabled};
        const platform::MessageBoxResult result = platform::ShowMessageBoxWithCheckBox(box);
        EXPECT_EQ(result.answer, c.answer);
        EXPECT_EQ(result.checked, c.checked);
    }
    Answers("tick,ok");
    auto box = Box({DialogAnswer::Ok});
    box.checkBox = platform::MessageBoxCheckBox{"&Show it"};
    testing::internal::CaptureStderr();
    platform::ShowMessageBoxWithCheckBox(box);
    // The report shows the box as it ended, after the tick, and its label without the "&" that
    // marks the shortcut key.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Dialog: Caption\nText\n[x] Show it\nAnswer: ok\n");
    // Takes the variable away again so that its words do not reach later tests.
    Answers(nullptr);
}
