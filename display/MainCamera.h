#pragma once
// Stand-in: lacks scrolling, tracking, dragging, key and edge scrolling,
// remote cameras, background changes with their transitions and archiving.
// The camera of the main window: it starts the display engine for the
// window, keeps a view of the display's size at (0, 0) over the background
// given to Create, draws it once a tick (all of it when the view changed,
// else only under the drawables) and keeps the window placement.
#include <string>

#include "common/IntRect.h"
#include "display/Camera.h"
#include "platform/WindowMessages.h"

class FastDrawingObject;

class MainCamera : public Camera {
public:
    MainCamera();
    ~MainCamera() override;

    // Starts the display engine for the window (a display that cannot start
    // is reported and the window is asked to close), sets up the view over
    // the background (name without ".blk", from the Backgrounds directory)
    // and places the window as the user settings say.
    bool Create(int x, int y, bool fullScreen, HWND window, const std::string& background, int backgroundLeft = 0,
                int backgroundTop = 0);
    void StartDisplayEngine();
    bool EnableRendering();
    bool DisableRendering();
    bool IsRenderingEnabled() const { return !m_renderingDisabled; }
    // One tick of the view: the frame is drawn and presented.
    void Update();
    // Locks the draw list and releases the display.
    void ShutDown();
    bool IsShutDown() const { return m_shutDown; }

    bool RemoveDrawable(DrawableObject* drawable) override;
    bool RemoveEntityImage(EntityImage* image, bool stopTracking) override;
    bool AddDrawable(DrawableObject* drawable) override;
    bool AddEntityImage(EntityImage* image) override;
    // The rectangle meets the main view; the scope is not used.
    bool IsVisible(const IntRect& rect, int scope) const;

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

    void CreateMapImage();
    void ShowMapImage();
    void HideMapImage();
    void ToggleMapImage();
    bool IsMapImageShown() const { return m_mapImageShown; }

private:
    // Renders the whole view (presenting unless noFlip) after a change of
    // the window or the display.
    void Redraw();

    HWND m_window = nullptr;
    bool m_fullScreen = false;
    bool m_shutDown = true;
    bool m_noFlip = false;
    FastDrawingObject* m_mapImage = nullptr;
    bool m_mapImageShown = false;
};

MainCamera& theMainCamera();
