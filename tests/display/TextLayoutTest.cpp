// Text layout against the rules applied one character at a time, over random
// texts, widths and frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "display/TextLayout.h"

namespace {

// A space before an exclamation mark, colon or question mark is no place to break, so that the
// mark does not start a line by itself: in "hi !" the space at 2 holds the text together. A space
// at the very end of the text is a break.
bool IsBreak(const std::string& text, std::size_t at) {
    return text[at] == ' ' &&
           (at + 1 >= text.size() || (text[at + 1] != '!' && text[at + 1] != ':' && text[at + 1] != '?'));
}

// The rules one character at a time: lines (start, end, y), -1, then pages
// (first, end).
std::vector<int> PlainLayout(const std::string& text, const int* widths, const TextFrame& frame) {
    std::vector<int> lines, pages;
    // Characters from 0x80 up may be negative as char; the cast makes 0x90 index 144 instead of
    // reading before the table.
    const auto widthOf = [widths](char c) { return widths[static_cast<unsigned char>(c)]; };
    int y = frame.top, lineWidth = 0, pageFirst = 0;
    std::size_t lineStart = 0, i = 0;
    const auto lineCount = [&lines] { return static_cast<int>(lines.size() / 3); };
    for (; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lines.insert(lines.end(), {static_cast<int>(lineStart), static_cast<int>(i), y});
            y += frame.lineStep;
            lineStart = i + 1;
            lineWidth = 0;
        } else {
            lineWidth += widthOf(text[i]);
            if (lineWidth > frame.width) {
                std::size_t j = i;
                while (j > lineStart + 1 && !IsBreak(text, j))
                    --j;
                if (!IsBreak(text, j) || j <= lineStart)
                    j = i;
                lines.insert(lines.end(), {static_cast<int>(lineStart), static_cast<int>(j), y});
                for (i = j; i < text.size() && text[i] == ' ';)
                    ++i;
                y += frame.lineStep;
                lineStart = i;
                // The character at i starts the new line and is counted here because the loop's
                // own step passes over it. That also guarantees progress when one glyph is wider
                // than the frame.
                lineWidth = i < text.size() ? widthOf(text[i]) : 0;
            }
        }
        // With top 0, step 10 and limit 25, y reaches 30 after the third line and the page closes
        // with three. If top itself is at or past the limit, a page is closed after each
        // character, even one without lines.
        if (y >= frame.pageLimit) {
            pages.insert(pages.end(), {pageFirst, lineCount()});
            pageFirst = lineCount();
            y = frame.top;
        }
    }
    // Skipping spaces at the end of the text and then stepping on can leave i one past the size,
    // so both ends of the last line are clamped.
    const std::size_t end = std::min(i, text.size());
    lines.insert(lines.end(), {static_cast<int>(std::min(lineStart, end)), static_cast<int>(end), y});
    pages.insert(pages.end(), {pageFirst, lineCount()});
    lines.push_back(-1);
    lines.insert(lines.end(), pages.begin(), pages.end());
    return lines;
}

TEST(TextLayout, LayoutsFollowTheRulesOneCharacterAtATime) {
    std::mt19937 random(41);
    // Letters, spaces, stops, newlines, a glyph wider than most lines and
    // characters without a glyph (width 0), newline included.
    const std::string alphabet = "abcdefgh       !:?\n\n\x90\x01WWXY";
    // Both vectors are kept over the rounds, so LayOutText must replace what the round before left
    // in them.
    std::vector<TextLine> lines;
    std::vector<TextPage> pages;
    for (int round = 0; round < 600; ++round) {
        int widths[256] = {};
        for (int c = 32; c < 127; ++c)
            widths[c] = static_cast<int>(random() % 9);
        widths[static_cast<unsigned char>('W')] = 40 + static_cast<int>(random() % 40);
        std::string text(random() % (round % 4 == 0 ? 700 : 90), ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        TextFrame frame;
        // The width runs from -5 to 64, which covers frames too narrow for any glyph.
        frame.width = static_cast<int>(random() % 70) - 5;
        frame.top = static_cast<int>(random() % 40);
        frame.pageLimit = static_cast<int>(random() % 60);
        frame.lineStep = 1 + static_cast<int>(random() % 12);
        if (round % 50 == 0)
            frame.width = 1 << 27;  // a line wider than any text
        LayOutText(text, widths, frame, lines, pages);
        std::vector<int> laid;
        for (const TextLine& line : lines)
            laid.insert(laid.end(), {line.start, line.end, line.y});
        laid.push_back(-1);
        for (const TextPage& page : pages)
            laid.insert(laid.end(), {page.firstLine, page.endLine});
        ASSERT_EQ(laid, PlainLayout(text, widths, frame)) << "round " << round << ": \"" << text << "\"";
    }
}

}  // namespace
