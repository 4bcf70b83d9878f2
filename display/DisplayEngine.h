#pragma once
// Stand-in: lacks sprite drawing, backgrounds, the draw list, the
// fast-drawing objects, display modes and the progress bar's picture.
// It shows the main window with an 800x600 client area (windowed or full
// screen), keeps a draw buffer of that size in RGB 565 and presents it.
#include <cstdint>
#include <string>
#include <vector>

#include "common/IntRect.h"
#include "platform/WindowMessages.h"

class DisplayEngine {
public:
    DisplayEngine();
    virtual ~DisplayEngine();

    // Shows the window in the asked mode, makes the draw buffer and clears
    // it. False when there is no window.
    bool Start(HWND window, bool fullScreen);
    // Writes the window placement and the full-screen setting, then stops.
    void ShutDown();

    bool IsRunning() const { return m_running; }
    void SetRunning(bool running) { m_running = running; }
    bool IsFullScreen() const { return m_fullScreen; }

    // Presents the draw buffer.
    void FlipScreen();
    // Clears the draw buffer to black.
    void ClearBuffers();
    std::uint16_t* GetDrawBuffer() { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    int GetSurfaceWidth() const { return m_width; }
    int GetSurfaceHeight() const { return m_height; }
    // The display's pixel format (1 = RGB 555, 2 = RGB 565); true when it
    // is one of the two.
    bool GetPixelFormat(int& format);

    // Sprite files are kept in the display's pixel format: when "Display
    // Type" records another, every sprite file of the Images, Backgrounds
    // and Overlay Data directories is rewritten. False when the display's
    // format is unusable.
    bool CheckPixelFormat();
    // Converts every sprite file of the directory to the display's format.
    void ConvertDirectory(const std::string& directory);
    // Converts one sprite file to format by way of tempFile, which replaces
    // it when the conversion succeeded. The file is checked whole first; a
    // file that cannot be read or is refused stays as it was (false).
    bool ConvertSpriteFile(const std::string& file, const std::string& tempFile, int format);
    // "Conversion Data": the file being converted, or "".
    bool SetConversionData(const std::string& value);

    bool ToggleFullScreen();
    void SuspendFullScreen();
    void ResumeFullScreen();
    void OnWindowResized();
    void OnWindowMoved();
    void MoveWindow(const IntRect& rect);
    bool ChangeDisplayMode(int width, int height, bool forceFullScreen);
    void ClientToScreen(int& x, int& y);

    void StartProgressBar(int steps);
    void AdvanceProgressBar();
    void EndProgressBar();
    bool IsProgressBarActive() const { return m_progressActive; }

private:
    void RememberWindowRect();

    HWND m_window = nullptr;
    bool m_running = false;
    bool m_started = false;
    bool m_fullScreen = false;
    bool m_suspended = false;
    int m_width = 800;
    int m_height = 600;
    std::vector<std::uint16_t> m_buffer;
    int m_pixelFormat = 2;
    IntRect m_windowRect{0, 0, 806, 625};
    bool m_progressActive = false;
    int m_progressSteps = 0;
    int m_progressDone = 0;
};

DisplayEngine& theDisplayEngine();
