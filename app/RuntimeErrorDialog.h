#pragma once
// The script-error dialog of an agent's run error: the report, a check box
// ("show me the agent") and five buttons whose meaning the caller decides.
// Captions come from the catalogue ("runtime_error", "system_title" 0).
//
// The platform's box gives the check box a button of its own that flips it
// and keeps the dialog open. Headless, OMB_DIALOG_ANSWERS chooses: "tick"
// ticks the check box, then "continue" 1, "no" 2, "abort" 3, "quit" 4,
// "ok" 5; with no answer left the script goes on (1).
#include <string>

#include "platform/WindowMessages.h"

class RuntimeErrorDialog {
public:
    RuntimeErrorDialog() = default;

    // Stores the report with every "\n" turned into "\r\n".
    void SetText(const std::string& message);
    const std::string& GetText() const { return m_text; }
    void EnableCheckBox(bool enable) { m_checkBoxEnabled = enable; }
    void SetCheckBox(bool checked) { m_checked = checked; }
    // Shows the dialog in front of parent (null: the main window) between
    // the camera's message-box calls; the answer of the button pressed, 1 to
    // 5. Throws Catalogue::Err when a caption is missing.
    int Show(HWND parent = nullptr);
    // The check box's state when the dialog ended (never checked while it
    // is disabled).
    bool IsCheckBoxChecked() const { return m_checked && m_checkBoxEnabled; }

private:
    std::string m_text;
    bool m_checked = false;
    bool m_checkBoxEnabled = true;
};
