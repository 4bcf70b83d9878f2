#pragma once
// A small modeless window of our own that shows how far a long job on the
// main thread has got: a bar, with the job's line of text in the title after
// the caption (no font is drawn with). It stands in front of its owner and
// is drawn again at every change, as nobody pumps its events meanwhile.
#include <memory>
#include <string>

#include "platform/WindowMessages.h"

namespace platform {

// The bar's place in the window's client area, in pixels.
inline constexpr int kProgressClientWidth = 432;
inline constexpr int kProgressClientHeight = 36;
inline constexpr int kProgressBarLeft = 10;
inline constexpr int kProgressBarTop = 10;
inline constexpr int kProgressBarWidth = 412;
inline constexpr int kProgressBarHeight = 16;
// The filled part of the bar (0xRRGGBB); the frame is one pixel inside the
// bar's place.
inline constexpr unsigned kProgressFillColour = 0x000080;

class ProgressWindow {
public:
    // Shown in front of the owner, centred on its screen, the bar empty.
    // Null when the window cannot be made.
    static std::unique_ptr<ProgressWindow> Create(HWND owner, const std::string& caption);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Fills position / range of the bar (a range of 0 or less: empty).
    void SetProgress(int position, int range);
    // An empty text leaves only the caption in the title.
    void SetText(const std::string& text);
    std::string GetTitle() const;
    // The system's window behind this one, for the platform's own use.
    void* SystemHandle() const;

private:
    ProgressWindow() = default;
    void Redraw();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
