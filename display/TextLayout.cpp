#include "display/TextLayout.h"

#include <algorithm>
#include <cstddef>

// The layout runs over locals only: the text's characters and length, the
// widths and the frame are read once, so that the stores into the line and
// page lists do not make the compiler read them again at every character.

namespace {

// A space before one of these marks never breaks a line. The character after
// the text's last is its terminating null, which is none of them.
bool IsBreakSpace(const unsigned char* characters, std::size_t at) {
    if (characters[at] != ' ')
        return false;
    const unsigned char next = characters[at + 1];
    return next != '!' && next != ':' && next != '?';
}

}  // namespace

void LayOutText(const std::string& text, const int* widths, const TextFrame& frame, std::vector<TextLine>& lines,
                std::vector<TextPage>& pages) {
    lines.clear();
    pages.clear();
    const int available = frame.width;
    const int pageLimit = frame.pageLimit;
    const int top = frame.top;
    const int lineStep = frame.lineStep;
    // For the runs below a newline is as wide as no line can be, so that one
    // test stops a run at a newline or where the line would overflow.
    constexpr int kNewlineWidth = 1 << 26;
    constexpr std::size_t kRun = 4;
    int runWidths[256];
    std::copy(widths, widths + 256, runWidths);
    runWidths[static_cast<unsigned char>('\n')] = kNewlineWidth;
    const bool runs = available < kNewlineWidth;
    const unsigned char* const characters = reinterpret_cast<const unsigned char*>(text.c_str());
    const std::size_t length = text.size();
    int y = top;
    std::size_t lineStart = 0;
    int pageFirst = 0;
    int lineWidth = 0;
    std::size_t i = 0;
    while (i < length) {
        // Characters other than newlines that leave the line within the
        // width change nothing else while y stays above the page limit:
        // four at a time (glyph widths are never negative), then one by one.
        if (runs && y < pageLimit) {
            while (i + kRun <= length) {
                const int sum = (runWidths[characters[i]] + runWidths[characters[i + 1]]) +
                                (runWidths[characters[i + 2]] + runWidths[characters[i + 3]]);
                if (lineWidth + sum > available)
                    break;
                lineWidth += sum;
                i += kRun;
            }
            while (i < length) {
                const int next = lineWidth + runWidths[characters[i]];
                if (next > available)
                    break;
                lineWidth = next;
                ++i;
            }
            if (i >= length)
                break;
        }
        if (characters[i] == '\n') {
            lines.push_back(TextLine{static_cast<int>(lineStart), static_cast<int>(i), y});
            y += lineStep;
            lineStart = i + 1;
            lineWidth = 0;
        } else {
            lineWidth += widths[characters[i]];
            if (lineWidth > available) {
                // The last break space after the line's first character,
                // else the line is cut here.
                std::size_t j = i;
                while (j > lineStart + 1 && !IsBreakSpace(characters, j))
                    --j;
                if (j <= lineStart || !IsBreakSpace(characters, j))
                    j = i;
                lines.push_back(TextLine{static_cast<int>(lineStart), static_cast<int>(j), y});
                i = j;
                while (i < length && characters[i] == ' ')
                    ++i;
                y += lineStep;
                lineStart = i;
                lineWidth = i < length ? widths[characters[i]] : 0;
            }
        }
        if (y >= pageLimit) {
            pages.push_back(TextPage{pageFirst, static_cast<int>(lines.size())});
            pageFirst = static_cast<int>(lines.size());
            y = top;
        }
        ++i;
    }
    const std::size_t scanEnd = std::min(i, length);
    lines.push_back(TextLine{static_cast<int>(std::min(lineStart, scanEnd)), static_cast<int>(scanEnd), y});
    pages.push_back(TextPage{pageFirst, static_cast<int>(lines.size())});
}
