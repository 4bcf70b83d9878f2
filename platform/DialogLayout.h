#pragma once
// Keeps a message box within the smallest screen the game runs on. The
// system's box grows to its longest line and puts all its buttons in one row,
// each as wide as the widest, with nothing to stop it at the screen's edge:
// this wraps the long lines, cuts a text too tall to show, and shortens
// button texts that still do not fit, by the same measures the box uses.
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

}  // namespace platform
