#pragma once
// Laying text out in lines and pages by glyph widths. A newline ends its
// line; a character that takes a line past the width breaks it at the last
// break space after the line's first character (a space not followed by
// '!', ':' or '?'), else right before that character, and the spaces after
// the break are dropped. A line that reaches the page limit closes its page.
#include <string>
#include <vector>

struct TextLine {
    int start = 0;
    int end = 0;  // exclusive
    int y = 0;
};

struct TextPage {
    int firstLine = 0;
    int endLine = 0;  // exclusive
};

struct TextFrame {
    int width = 0;      // of a line
    int top = 0;        // y of a page's first line
    int pageLimit = 0;  // a line moved down to this y or below starts a new page
    int lineStep = 0;   // line height plus spacing
};

// Lays text out (lines and pages replaced) with the widths of its 256
// characters, none negative. Always at least one line and one page.
void LayOutText(const std::string& text, const int* widths, const TextFrame& frame, std::vector<TextLine>& lines,
                std::vector<TextPage>& pages);
