#pragma once
// The font the system's message box draws with, opened the way the box opens
// it, so that a box can be measured before it is shown.
#include <memory>

#include "platform/DialogLayout.h"

namespace platform {

class MessageBoxFont {
public:
    // Null when there is no X display or the box's font cannot be had (the
    // box cannot be shown then either).
    static std::unique_ptr<MessageBoxFont> Open();
    ~MessageBoxFont();
    MessageBoxFont(const MessageBoxFont&) = delete;
    MessageBoxFont& operator=(const MessageBoxFont&) = delete;

    TextExtent Measure(const std::string& text) const;
    // The connection and the font set behind it, for the platform's own
    // boxes that draw with it (an Xlib Display* and XFontSet).
    void* Connection() const;
    void* FontSet() const;

private:
    MessageBoxFont() = default;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
