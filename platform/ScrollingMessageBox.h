#pragma once
// A modal box of our own, drawn with the system box's font, for what the
// system's box cannot show whole: its text scrolls (wheel, scroll bar, arrow
// and page keys), a footer stays below it, and every button shows its whole
// text, in more rows when needed (DialogLayout.h lays it out).
#include <optional>
#include <string>
#include <vector>

#include "platform/DialogLayout.h"

namespace platform {

class MessageBoxFont;

struct ScrollingBoxContent {
    std::string title;
    std::string text;    // lines end with "\n"
    std::string footer;  // always shown below the text
    std::vector<std::string> buttons;
    int defaultButton = -1;  // taken by Return
    int escapeButton = -1;   // taken by Escape
};

// Shows the box in front of owner (an X window id, 0 for none) until a
// button is pressed: its index, or -1 when the box was closed without one;
// nothing when it cannot be shown. topLine is the line the text is scrolled
// to, kept from one showing to the next.
std::optional<int> ShowScrollingBox(const ScrollingBoxContent& content, const MessageBoxFont& font, unsigned long owner,
                                    const TextExtent& room, int& topLine);

}  // namespace platform
