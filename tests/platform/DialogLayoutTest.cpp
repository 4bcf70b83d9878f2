// Message boxes made to fit the smallest screen, measured in a font of fixed
// width as the X server's usual box font is (7 x 13 pixels a character).
#include "platform/DialogLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kCharWidth = 7;
constexpr int kCharHeight = 13;

platform::TextExtent FixedFont(const std::string& text) {
    return {static_cast<int>(text.size()) * kCharWidth, kCharHeight};
}

int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

// The script-error box's buttons with the check box's own button.
const std::vector<std::string> kRunErrorButtons = {"Stop script", "Kill agent", "Pause agent",
                                                   "Ignore",      "Pause game", "Show me the agent"};

TEST(DialogLayout, MeasuresAsTheSystemBoxLaysItselfOut) {
    struct Case {
        const char* what;
        platform::DialogContent content;
        int width;
        int height;
    };
    const Case cases[] = {
        // Six buttons as wide as the widest (147) with 13 between and round
        // them: 6 * (147 + 13) + 5 * 13 + 2 * 13.
        {"the state in the widest button",
         {"Agent: x\nScript: y\nz\n",
          {"Stop script", "Kill agent", "Pause agent", "Ignore", "Pause game", "[ ] Show me the agent"}},
         1051,
         (3 + 2) * 15 + 4 * 13},
        {"least sizes", {"", {"OK"}}, 200, 100},
        {"a long line", {std::string(300, 'x') + "\nshort\n", {"OK"}}, 2 * 15 + 2100, (2 + 2) * 15 + 4 * 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::TextExtent box = platform::MeasureDialog(c.content, FixedFont);
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.height, c.height);
    }
}

TEST(DialogLayout, ABoxOverItsOwnerHasTheRoomThatKeepsItOnTheScreen) {
    struct Case {
        const char* what;
        int left, top, width, height;
        int roomWidth, roomHeight;
    };
    const Case cases[] = {
        // The default placement: the frame's top left at the screen's.
        {"at the top left", 3, 22, 800, 600, 800, 600},
        // Centred: the screen less the frame across; a third of the way down,
        // the bottom edge is the nearer.
        {"centred", 112, 84, 800, 600, 1018, (3 * (768 - 3 - 84) - 600) / 2},
        // Nearer the right edge than the left.
        {"to the right", 200, 84, 800, 600, 2 * (1024 - 3) - (2 * 200 + 800), (3 * (768 - 3 - 84) - 600) / 2},
        // Low on the screen: the box's bottom, two thirds of its height
        // below the owner's third, meets the screen's.
        {"low", 112, 300, 800, 400, 1018, (3 * (768 - 3 - 300) - 400) / 2},
        // Mostly off the screen: never less than the least room.
        {"off the screen", -700, -500, 800, 600, 400, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::TextExtent room = platform::DialogRoomOver(c.left, c.top, c.width, c.height);
        EXPECT_EQ(room.width, c.roomWidth);
        EXPECT_EQ(room.height, c.roomHeight);
    }
}

TEST(DialogLayout, WhatFitsIsLeftAsItIs) {
    const platform::DialogContent content{"Line one\n\nLine three\n", kRunErrorButtons};
    const platform::DialogContent fitted = platform::FitDialog(content, "", FixedFont);
    EXPECT_EQ(fitted.text, content.text);
    EXPECT_EQ(fitted.buttons, content.buttons);
    EXPECT_LE(platform::MeasureDialog(fitted, FixedFont).width, platform::kDialogMaxWidth);
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(DialogLayout, LongLinesAreWrappedAtBlanksAndInsideLongWords) {
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += (i ? " word" : "word") + std::to_string(i);
    const std::string unbroken(400, 'z');
    const platform::DialogContent content{words + "\n" + unbroken + "\nend", {"OK"}};
    const platform::DialogContent fitted = platform::FitDialog(content, "", FixedFont);

    EXPECT_LE(platform::MeasureDialog(fitted, FixedFont).width, platform::kDialogMaxWidth);
    const std::vector<std::string> lines = LinesOf(fitted.text);
    ASSERT_GE(lines.size(), 5u) << fitted.text;
    // The words' line breaks at blanks, each piece as full as it can be; the
    // word too long for a line is broken inside; the short line stays.
    const int lineWidth = platform::kDialogMaxWidth - 2 * (kCharHeight + 2);
    std::string rejoined;
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("word", 0) == 0) {
        const int width = static_cast<int>(lines[at].size()) * kCharWidth;
        EXPECT_LE(width, lineWidth);
        if (at + 1 < lines.size() && lines[at + 1].rfind("word", 0) == 0) {
            const std::string nextWord = lines[at + 1].substr(0, lines[at + 1].find(' '));
            EXPECT_GT(width + kCharWidth * static_cast<int>(1 + nextWord.size()), lineWidth) << "not full";
        }
        rejoined += (rejoined.empty() ? "" : " ") + lines[at++];
    }
    EXPECT_EQ(rejoined, words);
    std::string zs;
    while (at < lines.size() && lines[at].rfind("z", 0) == 0) {
        EXPECT_LE(static_cast<int>(lines[at].size()) * kCharWidth, lineWidth);
        zs += lines[at++];
    }
    EXPECT_EQ(zs, unbroken);
    ASSERT_EQ(at + 1, lines.size());
    EXPECT_EQ(lines[at], "end");
}

TEST(DialogLayout, TooManyLinesAreCutButTheFooterIsKept) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    const std::string footer = "\n[x] Show me the agent\n";
    const platform::DialogContent fitted = platform::FitDialog({text, kRunErrorButtons}, footer, FixedFont);

    const platform::TextExtent box = platform::MeasureDialog(fitted, FixedFont);
    EXPECT_LE(box.height, platform::kDialogMaxHeight);
    // Full: one more line would not fit.
    EXPECT_GT(box.height + 15, platform::kDialogMaxHeight);
    EXPECT_EQ(fitted.text.find("line 0\nline 1\n"), 0u);
    EXPECT_NE(fitted.text.find("\n...\n\n[x] Show me the agent\n"), std::string::npos) << fitted.text;
    EXPECT_LT(CountLines(fitted.text), 200);
}

TEST(DialogLayout, ButtonsTooWideForTheRowAreCut) {
    const std::string longText(40, 'B');
    const platform::DialogContent content{"Text\n", {"OK", longText, longText, "Cancel", longText, longText}};
    const platform::DialogContent fitted = platform::FitDialog(content, "", FixedFont);

    EXPECT_LE(platform::MeasureDialog(fitted, FixedFont).width, platform::kDialogMaxWidth);
    EXPECT_EQ(fitted.buttons[0], "OK");
    EXPECT_EQ(fitted.buttons[3], "Cancel");
    const std::string& cut = fitted.buttons[1];
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_EQ(cut.substr(0, cut.size() - 3), std::string(cut.size() - 3, 'B'));
}

TEST(DialogLayout, CutsKeepUtf8CharactersWhole) {
    // "é" is two bytes; a cut between them would show a broken character.
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "\xC3\xA9";
    const platform::DialogContent fitted = platform::FitDialog({accented + "\n", {accented}}, "", FixedFont);
    for (const std::string& text : {fitted.text, fitted.buttons[0]}) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte == 0xC3)
                EXPECT_EQ(static_cast<unsigned char>(text[i + 1]), 0xA9) << i;
            else if (byte == 0xA9)
                EXPECT_EQ(static_cast<unsigned char>(text[i - 1]), 0xC3) << i;
        }
    }
    EXPECT_LE(platform::MeasureDialog(fitted, FixedFont).width, platform::kDialogMaxWidth);
}

// The box of our own for what the system's box would cut: every button shows
// its whole text, and every line of a long report can be scrolled to.
TEST(ScrollingDialogLayout, ButtonsShowTheirWholeTextAndEveryLineCanBeScrolledTo) {
    std::string report;
    for (int i = 0; i < 120; ++i)
        report += "line " + std::to_string(i) + "\n";
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += " w" + std::to_string(i);
    report += words.substr(1) + "\nThe time line at the end\n";
    const std::string footer = "\n[ ] Show me the agent\n";
    struct Case {
        const char* what;
        int width, height;
    };
    // The room over a window at the screen's top left, and the whole screen.
    const Case cases[] = {{"beside its owner", 794, 560}, {"the whole screen", 1018, 743}, {"the least", 400, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::ScrollingDialogLayout layout =
            platform::LayOutScrollingDialog({report, kRunErrorButtons}, footer, FixedFont, c.width, c.height);
        EXPECT_LE(layout.width, c.width);
        EXPECT_LE(layout.height, c.height);

        ASSERT_EQ(layout.buttons.size(), kRunErrorButtons.size());
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const platform::DialogRect& b = layout.buttons[i];
            EXPECT_GE(b.width, FixedFont(kRunErrorButtons[i]).width + kCharHeight) << kRunErrorButtons[i];
            EXPECT_GE(b.left, 0);
            EXPECT_LE(b.left + b.width, layout.width);
            EXPECT_GE(b.top, layout.footerTop + static_cast<int>(layout.footerLines.size()) * layout.lineHeight);
            EXPECT_LE(b.top + b.height, layout.height);
            for (std::size_t j = 0; j < i; ++j) {
                const platform::DialogRect& o = layout.buttons[j];
                const bool apart = b.left >= o.left + o.width || o.left >= b.left + b.width ||
                                   b.top >= o.top + o.height || o.top >= b.top + b.height;
                EXPECT_TRUE(apart) << kRunErrorButtons[i] << " over " << kRunErrorButtons[j];
            }
        }

        // Nothing is cut: the wrapped lines hold the whole report (less the
        // blanks where long lines were broken), each within the text area.
        const auto withoutBlanks = [](std::string text) {
            std::erase_if(text, [](char ch) { return ch == ' ' || ch == '\n'; });
            return text;
        };
        std::string rejoined;
        for (const std::string& line : layout.lines) {
            EXPECT_LE(FixedFont(line).width, layout.textArea.width) << line;
            rejoined += line;
        }
        EXPECT_EQ(withoutBlanks(rejoined), withoutBlanks(report));
        EXPECT_EQ(layout.lines.back(), "The time line at the end");
        EXPECT_EQ(layout.footerLines, (std::vector<std::string>{"", "[ ] Show me the agent"}));

        // Scrolled from the top to the last top line, every line shows.
        ASSERT_GT(layout.scrollBar.height, 0);
        ASSERT_GT(layout.visibleLines, 0);
        EXPECT_LT(layout.visibleLines, static_cast<int>(layout.lines.size()));
        EXPECT_LE(layout.textArea.top + layout.visibleLines * layout.lineHeight, layout.footerTop);
        std::vector<bool> shown(layout.lines.size(), false);
        for (int top = 0; top <= layout.LastTopLine(); ++top)
            for (int i = top; i < top + layout.visibleLines; ++i)
                shown[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), false), 0);
        EXPECT_EQ(layout.ClampTopLine(1 << 20), layout.LastTopLine());
        EXPECT_EQ(layout.ClampTopLine(-5), 0);
        // The thumb runs the length of the bar.
        EXPECT_EQ(layout.Thumb(0).top, layout.scrollBar.top);
        const platform::DialogRect last = layout.Thumb(layout.LastTopLine());
        EXPECT_EQ(last.top + last.height, layout.scrollBar.top + layout.scrollBar.height);
    }
}

TEST(ScrollingDialogLayout, WhatFitsShowsWholeWithoutAScrollBarAndTheButtonsInOneRow) {
    const platform::ScrollingDialogLayout layout =
        platform::LayOutScrollingDialog({"One\nTwo\n", kRunErrorButtons}, "", FixedFont);
    EXPECT_EQ(layout.lines, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(layout.visibleLines, 2);
    EXPECT_EQ(layout.scrollBar.height, 0);
    EXPECT_EQ(layout.LastTopLine(), 0);
    for (const platform::DialogRect& b : layout.buttons)
        EXPECT_EQ(b.top, layout.buttons[0].top);
}

}  // namespace
