#pragma once
// The camera of the main window: it starts the display engine for the
// window, draws into the display's draw buffer and presents it, runs the
// view's movement once a tick (smooth scrolling, dragging, keys, screen
// edge, tracking), lists the remote cameras, keeps the window placement,
// leaves full screen around dialogs and holds the debug map image.
#include <string>
#include <vector>

#include "common/IntRect.h"
#include "display/Camera.h"
#include "platform/WindowMessages.h"

class FastDrawingObject;
class RemoteCamera;

class MainCamera : public Camera {
public:
    MainCamera();
    ~MainCamera() override;

    const char* GetClassName() const override { return "MainCamera"; }
    // The camera, then the remote cameras as objects.
    bool Write(OmbrelianArchive& archive) const override;
    // Read in place; the remote cameras read are listed (their embedding
    // images put them into the draw list).
    bool Read(OmbrelianArchive& archive) override;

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
    // One tick of the view: scrolling, dragging, keys and tracking, then
    // the frame is drawn and presented.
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
    // The background change, then transition 0 (none), 1 (flip) or 2
    // (burst). The last two arguments are not used.
    virtual void ChangeMetaRoomWithTransition(const std::string& background, const IntRect& area, int x, int y,
                                              int transition, bool centred, int, int);

    // A remote camera viewing view's rectangle, drawn on plane into area,
    // listed and put into the draw list; null for a view or area whose
    // width or height is 0 or less or above 65,535. Throws CameraException
    // when no surface can be made.
    RemoteCamera* CreateRemoteCamera(const IntRect& view, const IntRect& area, const std::string& background,
                                     int backgroundLeft, int backgroundTop, int plane);
    // Out of the list and the draw list; the caller deletes it.
    void RemoveRemoteCamera(RemoteCamera* camera);
    void UpdateRemoteCameraPlane(RemoteCamera* camera);
    // Into the draw list only (a camera read back from an archive).
    void AddRemoteCamera(RemoteCamera* camera);
    const std::vector<RemoteCamera*>& GetRemoteCameras() const { return m_remoteCameras; }

    void CreateMapImage();
    void ShowMapImage();
    void HideMapImage();
    void ToggleMapImage();
    bool IsMapImageShown() const { return m_mapImageShown; }

private:
    // Renders the whole view (presenting unless noFlip) after a change of
    // the window or the display.
    void Redraw();

    bool m_fullScreen = false;
    std::vector<RemoteCamera*> m_remoteCameras;
    HWND m_window = nullptr;
    bool m_shutDown = true;
    FastDrawingObject* m_mapImage = nullptr;
    bool m_mapImageShown = false;
};

// Inline: the lines of every agent ask for its view in every tick.
inline MainCamera& theMainCamera() {
    static MainCamera camera;
    return camera;
}
