#pragma once
// Keeps a message box within the smallest screen the game runs on. The
// system's box grows to its longest line and puts all its buttons in one row,
// each as wide as the widest, with nothing to stop it at the screen's edge:
// this wraps the long lines, cuts a text too tall to show, and shortens
// button texts that still do not fit, by the same measures the box uses.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The smallest screen, less the frame a window manager puts round the box.
inline constexpr int kSmallestScreenWidth = 1024;
inline constexpr int kSmallestScreenHeight = 768;
inline constexpr int kDialogFrameWidth = 3 + 3;
inline constexpr int kDialogFrameHeight = 22 + 3;
inline constexpr int kDialogMaxWidth = kSmallestScreenWidth - kDialogFrameWidth;
inline constexpr int kDialogMaxHeight = kSmallestScreenHeight - kDialogFrameHeight;

// What a run of UTF-8 text takes in the box's font, in pixels.
struct TextExtent {
    int width = 0;
    int height = 0;
};
using TextMeasure = std::function<TextExtent(const std::string&)>;

struct DialogContent {
    std::string text;                  // lines end with "\n"
    std::vector<std::string> buttons;  // as shown, left to right
};

// A box is never made smaller than this to fit, however its owner stands.
inline constexpr int kDialogLeastRoomWidth = 400;
inline constexpr int kDialogLeastRoomHeight = 300;

// The largest box that stays on the smallest screen, frame and all, when the
// system places it over its owner's client area (left, top, width, height in
// screen pixels): centred across it, a third of the way down.
TextExtent DialogRoomOver(int left, int top, int width, int height);

// The box's own size for this content, as the system lays it out.
TextExtent MeasureDialog(const DialogContent& content, const TextMeasure& measure);

// The content made to fit maxWidth x maxHeight: lines wrapped at blanks (or
// anywhere in a word longer than a line), lines beyond the last that fits
// replaced by one "...", and button texts cut with "..." while the row is too
// wide. The lines of footer are always kept whole, after the text.
DialogContent FitDialog(const DialogContent& content, const std::string& footer, const TextMeasure& measure,
                        int maxWidth = kDialogMaxWidth, int maxHeight = kDialogMaxHeight);

// A box of our own for what the system's box cannot show whole: the text
// scrolls within the room, every button is as wide as its own text needs,
// and the buttons take more rows when one is not wide enough.
struct DialogRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool Contains(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

struct ScrollingDialogLayout {
    int width = 0;
    int height = 0;
    int lineHeight = 0;
    // The text's lines, wrapped to the text area; visibleLines of them show
    // at a time, from the top line the box is scrolled to.
    std::vector<std::string> lines;
    DialogRect textArea;
    int visibleLines = 0;
    // Beside the text area; empty when every line shows.
    DialogRect scrollBar;
    // The footer's lines, below the text area, always shown.
    std::vector<std::string> footerLines;
    int footerTop = 0;
    // One a button, in the order given, left to right and row by row.
    std::vector<DialogRect> buttons;
    int buttonTextHeight = 0;

    // The greatest top line: the last lines fill the text area.
    int LastTopLine() const { return std::max(static_cast<int>(lines.size()) - visibleLines, 0); }
    // A top line brought within 0 and LastTopLine().
    int ClampTopLine(int top) const { return std::clamp(top, 0, LastTopLine()); }
    // The scroll bar's thumb for a top line (empty without a scroll bar).
    DialogRect Thumb(int top) const;
};

// The scrolling box for this content within maxWidth x maxHeight.
ScrollingDialogLayout LayOutScrollingDialog(const DialogContent& content, const std::string& footer,
                                            const TextMeasure& measure, int maxWidth = kDialogMaxWidth,
                                            int maxHeight = kDialogMaxHeight);

}  // namespace platform
