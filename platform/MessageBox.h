#pragma once
// Modal message boxes. The caller lists the buttons; the answer is the id of
// the button chosen. With a display the box is shown by SDL; without one it
// is answered headless: the next word of OMB_DIALOG_ANSWERS (comma-separated,
// used in order across the run), or with none left the caller's headless
// answer, else the choice that loses nothing (Continue, Cancel, No, ...).
// Caption, text and answer are always written to standard error.
// Ctrl+Break presses queued for the main window when a box ends came while
// it was open (the box is modal on the main thread) and are dropped.
//
// A box may carry a check box. The system's boxes have none, so its state
// stands in a line under the text ("[x] ...") and a person flips it with a
// button of its own that leaves the box open; headless, each "tick" before
// the button's word in OMB_DIALOG_ANSWERS ticks it.
//
// A box shown is made to fit the smallest screen (DialogLayout.h).
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

namespace platform {

enum class DialogAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore, Continue, Quit };

// "ok", "cancel", ... as OMB_DIALOG_ANSWERS spells them.
const char* DialogAnswerName(DialogAnswer answer);
std::optional<DialogAnswer> DialogAnswerFromName(const std::string& name);

enum class MessageBoxIcon { Information, Warning, Error };

struct MessageBoxButton {
    DialogAnswer answer;
    std::string text;        // as shown; "&" marks the access key and is not shown
    bool isDefault = false;  // taken by Return
    bool isEscape = false;   // taken by Escape
};

struct MessageBoxCheckBox {
    std::string text;  // as shown; "&" as in button texts
    bool checked = false;
    bool enabled = true;  // a disabled box stays as it is
};

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    std::vector<MessageBoxButton> buttons;  // in the order shown, left to right
    MessageBoxIcon icon = MessageBoxIcon::Information;
    // The answer taken headless when OMB_DIALOG_ANSWERS has none left (a
    // frozen-script prompt answers Abort); unset: the choice that loses nothing.
    std::optional<DialogAnswer> headlessAnswer;
    std::optional<MessageBoxCheckBox> checkBox;
    // The window the box belongs to and stands in front of; null: the main
    // window, when there is one.
    HWND owner = nullptr;
};

struct MessageBoxResult {
    DialogAnswer answer;
    bool checked = false;  // the check box's state when the box ended
};

// The word of OMB_DIALOG_ANSWERS that ticks a box's check box.
inline constexpr const char* kTickAnswer = "tick";

DialogAnswer ShowMessageBox(const MessageBoxRequest& request);
MessageBoxResult ShowMessageBoxWithCheckBox(const MessageBoxRequest& request);

// True when no window can be shown (no display, or the dummy or offscreen
// video driver): boxes are then answered headless.
bool IsHeadless();

// Reads OMB_DIALOG_ANSWERS again and starts from its first word (tests).
void ResetDialogAnswers();

}  // namespace platform
