#pragma once
// A small modeless progress display with a bar and a line of text, stepped
// by a long job on the main thread (the conversion of sprite files). While
// the main window exists it is a window of its own in front of it; headless
// the text is written to standard error when it changes.
#include <memory>
#include <string>

#include "platform/WindowMessages.h"

namespace platform {
class ProgressWindow;
}

class ProgressDialog {
public:
    // The caption is "system_title" 0; Catalogue::Err when it is missing.
    explicit ProgressDialog(HWND parent);
    ~ProgressDialog();

    // The bar's range 0 .. steps (at most 65,535) and a step of 1.
    void SetRange(int steps);
    void Step();
    void SetText(const std::string& text);

    const std::string& GetCaption() const { return m_caption; }
    const std::string& GetText() const { return m_text; }
    int GetRange() const { return m_range; }
    int GetPosition() const { return m_position; }
    // Whether the progress is shown in a window (else on standard error).
    bool HasWindow() const { return m_window != nullptr; }

private:
    std::string m_caption;
    std::string m_text;
    int m_range = 100;
    int m_position = 0;
    std::unique_ptr<platform::ProgressWindow> m_window;
};
