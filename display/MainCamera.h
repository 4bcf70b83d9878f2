#pragma once
// Stand-in: lacks the view, scrolling and tracking, backgrounds, the draw
// list, remote cameras, the map image's drawing, transitions and archiving.
// It starts the display for the main window and presents a cleared frame
// once a tick.
#include <string>

#include "common/IntRect.h"
#include "platform/WindowMessages.h"

class MainCamera {
public:
    MainCamera();
    virtual ~MainCamera();

    // Starts the display engine for the window; a display that cannot start
    // is reported and the window is asked to close. Reads the window
    // placement from the user settings.
    bool Create(int x, int y, bool fullScreen, HWND window, const std::string& background, int backgroundLeft = 0,
                int backgroundTop = 0);
    void StartDisplayEngine();
    bool EnableRendering();
    bool DisableRendering();
    bool IsRenderingEnabled() const { return !m_renderingDisabled; }
    // One tick of the view: the frame is drawn and presented.
    void Update();
    void ShutDown();

    void OnWindowResized();
    void OnWindowMoved();
    void MoveWindow(const IntRect& rect);
    bool ToggleFullScreen();
    void PrepareForMessageBox();
    void EndMessageBox();
    bool GetPixelFormat(int& format);
    bool ChangeDisplayMode(int width, int height);
    void SetNoFlip(bool noFlip) { m_noFlip = noFlip; }
    void ChangeMetaRoomWithTransition(const std::string& background, const IntRect& area, int x, int y, int transition,
                                      bool centred, int, int);

    void CreateMapImage() { m_mapImageMade = !m_shutDown || m_mapImageMade; }
    void ShowMapImage() {}
    void HideMapImage() { Render(); }
    void ToggleMapImage();
    bool IsMapImageShown() const { return m_mapImageShown; }

private:
    void Render();

    HWND m_window = nullptr;
    bool m_fullScreen = false;
    bool m_shutDown = true;
    bool m_renderingDisabled = true;
    bool m_noFlip = false;
    bool m_mapImageMade = false;
    bool m_mapImageShown = false;
    std::string m_background;
};

MainCamera& theMainCamera();
