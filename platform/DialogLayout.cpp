#include "platform/DialogLayout.h"

#include <algorithm>

namespace platform {

namespace {

// The system box's own sizes: its least width and height, its least button
// width, and the space it adds to the measured text height.
constexpr int kBoxMinWidth = 200;
constexpr int kBoxMinHeight = 100;
constexpr int kBoxMinButtonWidth = 64;
constexpr int kBoxTextHeightExtra = 2;

const std::string kCut = "...";

// The scrolling box: the scroll bar's width and its thumb's least height.
constexpr int kScrollBarWidth = 16;
constexpr int kLeastThumbHeight = 16;

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// The length of the UTF-8 character that begins at text[at].
std::size_t CharacterLength(const std::string& text, std::size_t at) {
    std::size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// The longest start of text (whole characters, at least one) whose width
// with suffix stays within width.
std::size_t FittingPrefix(const std::string& text, const std::string& suffix, int width, const TextMeasure& measure) {
    std::size_t fits = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = at + CharacterLength(text, at);
        if (fits > 0 && measure(text.substr(0, next) + suffix).width > width)
            break;
        fits = next;
        at = next;
    }
    return fits;
}

// One line broken into lines no wider than width: at blanks, or inside a
// word that is wider by itself.
void WrapLine(const std::string& line, int width, const TextMeasure& measure, std::vector<std::string>& out) {
    if (measure(line).width <= width) {
        out.push_back(line);
        return;
    }
    std::string current;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t blank = line.find(' ', at);
        const std::size_t end = blank == std::string::npos ? line.size() : blank;
        std::string word = line.substr(at, end - at);
        at = end == line.size() ? end : end + 1;
        const std::string joined = current.empty() ? word : current + " " + word;
        if (measure(joined).width <= width) {
            current = joined;
            continue;
        }
        if (!current.empty())
            out.push_back(current);
        while (measure(word).width > width) {
            const std::size_t piece = FittingPrefix(word, "", width, measure);
            out.push_back(word.substr(0, piece));
            word.erase(0, piece);
        }
        current = word;
    }
    out.push_back(current);
}

int TallestOf(const std::vector<std::string>& texts, const TextMeasure& measure) {
    int tallest = 0;
    for (const auto& text : texts)
        tallest = std::max(tallest, measure(text).height);
    return tallest;
}

}  // namespace

TextExtent DialogRoomOver(int left, int top, int width, int height) {
    const int frameSide = kDialogFrameWidth / 2;
    const int frameTop = kDialogFrameHeight - frameSide;
    // Centred: as much room on either side of the owner's middle as the
    // nearer screen edge leaves.
    const int middle2 = 2 * left + width;  // twice the middle, in whole pixels
    const int roomWidth = std::min(middle2 - 2 * frameSide, 2 * (kSmallestScreenWidth - frameSide) - middle2);
    // Its top at top + (height - h) / 3, its bottom at that plus h.
    const int fromAbove = height + 3 * (top - frameTop);
    const int fromBelow = (3 * (kSmallestScreenHeight - frameSide - top) - height) / 2;
    const int roomHeight = std::min(fromAbove, fromBelow);
    return {std::clamp(roomWidth, kDialogLeastRoomWidth, kDialogMaxWidth),
            std::clamp(roomHeight, kDialogLeastRoomHeight, kDialogMaxHeight)};
}

TextExtent MeasureDialog(const DialogContent& content, const TextMeasure& measure) {
    const std::vector<std::string> lines = SplitLines(content.text);
    TextExtent box{kBoxMinWidth, kBoxMinHeight};
    int buttonsTop = 0;
    if (!lines.empty()) {
        int widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, measure(line).width);
        const int lineHeight = TallestOf(lines, measure) + kBoxTextHeightExtra;
        // The text stands one line height in from the left and two from the
        // top; the buttons half a line below its last line.
        buttonsTop = (static_cast<int>(lines.size()) + 2) * lineHeight;
        box.width = std::max(box.width, 2 * lineHeight + widest);
        box.height = std::max(box.height, buttonsTop);
    }
    if (!content.buttons.empty()) {
        const int count = static_cast<int>(content.buttons.size());
        int buttonWidth = kBoxMinButtonWidth;
        for (const auto& text : content.buttons)
            buttonWidth = std::max(buttonWidth, measure(text).width);
        const int textHeight = TallestOf(content.buttons, measure);
        if (lines.empty())
            buttonsTop = textHeight;
        // Each button is as wide as the widest text plus a text height, with
        // a text height between buttons and on either side of the row, and
        // is two text heights high with as much below it.
        const int row = count * (buttonWidth + textHeight) + (count - 1) * textHeight;
        box.width = std::max(box.width, row + 2 * textHeight);
        box.height = std::max(box.height, buttonsTop + 4 * textHeight);
    }
    return box;
}

DialogContent FitDialog(const DialogContent& content, const std::string& footer, const TextMeasure& measure,
                        int maxWidth, int maxHeight) {
    const std::vector<std::string> bodyLines = SplitLines(content.text);
    const std::vector<std::string> footerLines = SplitLines(footer);
    std::vector<std::string> allLines = bodyLines;
    allLines.insert(allLines.end(), footerLines.begin(), footerLines.end());
    const int lineHeight = std::max(TallestOf(allLines, measure), 1) + kBoxTextHeightExtra;
    const int buttonTextHeight = TallestOf(content.buttons, measure);
    const int lineWidth = maxWidth - 2 * lineHeight;

    std::vector<std::string> body;
    std::vector<std::string> kept;
    for (const auto& line : bodyLines)
        WrapLine(line, lineWidth, measure, body);
    for (const auto& line : footerLines)
        WrapLine(line, lineWidth, measure, kept);
    const int buttonsHeight = content.buttons.empty() ? 0 : 4 * buttonTextHeight;
    const int maxLines = std::max((maxHeight - buttonsHeight) / lineHeight - 2, 0);
    const int bodyRoom = std::max(maxLines - static_cast<int>(kept.size()), 1);
    if (static_cast<int>(body.size()) > bodyRoom) {
        body.resize(static_cast<std::size_t>(bodyRoom - 1));
        body.push_back(kCut);
    }
    body.insert(body.end(), kept.begin(), kept.end());

    DialogContent fitted{JoinLines(body), content.buttons};
    if (!fitted.buttons.empty()) {
        const int count = static_cast<int>(fitted.buttons.size());
        const int widest = (maxWidth - (2 * count + 1) * buttonTextHeight) / count;
        for (auto& text : fitted.buttons) {
            if (measure(text).width <= widest)
                continue;
            text = text.substr(0, FittingPrefix(text, kCut, widest, measure)) + kCut;
        }
    }
    return fitted;
}

DialogRect ScrollingDialogLayout::Thumb(int top) const {
    if (scrollBar.height <= 0 || lines.empty())
        return {};
    const int count = static_cast<int>(lines.size());
    const int height = std::min(std::max(scrollBar.height * visibleLines / count, kLeastThumbHeight), scrollBar.height);
    const int last = LastTopLine();
    const int offset = last > 0 ? (scrollBar.height - height) * ClampTopLine(top) / last : 0;
    return {scrollBar.left, scrollBar.top + offset, scrollBar.width, height};
}

ScrollingDialogLayout LayOutScrollingDialog(const DialogContent& content, const std::string& footer,
                                            const TextMeasure& measure, int maxWidth, int maxHeight) {
    ScrollingDialogLayout layout;
    const std::vector<std::string> bodyLines = SplitLines(content.text);
    const std::vector<std::string> footerLines = SplitLines(footer);
    std::vector<std::string> allLines = bodyLines;
    allLines.insert(allLines.end(), footerLines.begin(), footerLines.end());
    const int lineHeight = std::max(TallestOf(allLines, measure), 1) + kBoxTextHeightExtra;
    const int buttonTextHeight = std::max(TallestOf(content.buttons, measure), 1);
    const int margin = lineHeight;
    const int gap = buttonTextHeight;
    layout.lineHeight = lineHeight;
    layout.buttonTextHeight = buttonTextHeight;

    // The buttons, each its text's width with half a text height either
    // side, in rows that fit between the side gaps.
    const int rowRoom = std::max(maxWidth - 2 * gap, 1);
    const int buttonHeight = 2 * buttonTextHeight;
    std::vector<std::vector<int>> rows;
    std::vector<int> rowWidths;
    std::vector<int> widths;
    for (std::size_t i = 0; i < content.buttons.size(); ++i) {
        const int width =
            std::min(std::max(measure(content.buttons[i]).width + 2 * buttonTextHeight, kBoxMinButtonWidth), rowRoom);
        widths.push_back(width);
        if (rows.empty() || rowWidths.back() + gap + width > rowRoom) {
            rows.push_back({static_cast<int>(i)});
            rowWidths.push_back(width);
        } else {
            rows.back().push_back(static_cast<int>(i));
            rowWidths.back() += gap + width;
        }
    }
    const int rowCount = static_cast<int>(rows.size());
    const int buttonsHeight = rowCount > 0 ? rowCount * buttonHeight + (rowCount - 1) * gap + 2 * gap : 0;

    // The lines, wrapped first to the whole width; when they do not all
    // fit, again beside the scroll bar.
    const int fullWidth = std::max(maxWidth - 2 * margin, 1);
    for (const auto& line : footerLines)
        WrapLine(line, fullWidth, measure, layout.footerLines);
    const int footerHeight = static_cast<int>(layout.footerLines.size()) * lineHeight;
    const int fixedHeight = margin + footerHeight + lineHeight / 2 + buttonsHeight;
    const int room = std::max((maxHeight - fixedHeight) / lineHeight, 1);
    for (const auto& line : bodyLines)
        WrapLine(line, fullWidth, measure, layout.lines);
    const bool scrolls = static_cast<int>(layout.lines.size()) > room;
    const int barSpace = kScrollBarWidth + lineHeight / 2;
    if (scrolls) {
        layout.lines.clear();
        for (const auto& line : bodyLines)
            WrapLine(line, std::max(fullWidth - barSpace, 1), measure, layout.lines);
    }
    layout.visibleLines = std::min(static_cast<int>(layout.lines.size()), room);

    int widest = 0;
    for (const auto& line : layout.lines)
        widest = std::max(widest, measure(line).width);
    int footerWidest = 0;
    for (const auto& line : layout.footerLines)
        footerWidest = std::max(footerWidest, measure(line).width);
    const int textWidth = widest;
    int width = std::max(kBoxMinWidth, 2 * margin + textWidth + (scrolls ? barSpace : 0));
    width = std::max(width, 2 * margin + footerWidest);
    for (int rowWidth : rowWidths)
        width = std::max(width, rowWidth + 2 * gap);
    layout.width = std::min(width, maxWidth);

    layout.textArea = {margin, margin, layout.width - 2 * margin - (scrolls ? barSpace : 0),
                       layout.visibleLines * lineHeight};
    if (scrolls)
        layout.scrollBar = {layout.width - margin - kScrollBarWidth, margin, kScrollBarWidth, layout.textArea.height};
    layout.footerTop = layout.textArea.top + layout.textArea.height;
    int rowTop = layout.footerTop + footerHeight + lineHeight / 2 + gap;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Each row centred across the box.
        int left = (layout.width - rowWidths[r]) / 2;
        for (int index : rows[r]) {
            layout.buttons.resize(std::max(layout.buttons.size(), static_cast<std::size_t>(index) + 1));
            layout.buttons[static_cast<std::size_t>(index)] = {left, rowTop, widths[static_cast<std::size_t>(index)],
                                                               buttonHeight};
            left += widths[static_cast<std::size_t>(index)] + gap;
        }
        rowTop += buttonHeight + gap;
    }
    layout.height = std::min(std::max(kBoxMinHeight, fixedHeight + layout.textArea.height), maxHeight);
    return layout;
}

}  // namespace platform
