#pragma once
// Modal message boxes. The caller lists the buttons; the answer is the id of
// the button chosen. With a display the box is shown by SDL; without one it
// is answered headless: the next word of OMB_DIALOG_ANSWERS (comma-separated,
// used in order across the run), or with none left the caller's headless
// answer, else the choice that loses nothing (Continue, Cancel, No, ...).
// Caption, text and answer are always written to standard error.
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class DialogAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore, Continue, Quit };

// "ok", "cancel", ... as OMB_DIALOG_ANSWERS spells them.
const char* DialogAnswerName(DialogAnswer answer);
std::optional<DialogAnswer> DialogAnswerFromName(const std::string& name);

enum class MessageBoxIcon { Information, Warning, Error };

struct MessageBoxButton {
    DialogAnswer answer;
    std::string text;  // as shown; "&" marks the access key and is not shown
    bool isDefault = false;  // taken by Return
    bool isEscape = false;   // taken by Escape
};

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    std::vector<MessageBoxButton> buttons;  // in the order shown, left to right
    MessageBoxIcon icon = MessageBoxIcon::Information;
    // The answer taken headless when OMB_DIALOG_ANSWERS has none left (a
    // frozen-script prompt answers Abort); unset: the choice that loses nothing.
    std::optional<DialogAnswer> headlessAnswer;
};

DialogAnswer ShowMessageBox(const MessageBoxRequest& request);

// True when no window can be shown (no display, or the dummy or offscreen
// video driver): boxes are then answered headless.
bool IsHeadless();

// Reads OMB_DIALOG_ANSWERS again and starts from its first word (tests).
void ResetDialogAnswers();

}  // namespace platform
