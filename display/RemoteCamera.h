#pragma once
// A camera that renders its view into a surface of its own and is itself a
// drawable in the main camera's draw list: when the main view reaches its
// plane it draws its view and stretches it into an area of the main view.
// It scrolls, tracks and follows agents into other metarooms on its own,
// without changing the world's metaroom.
#include "display/Camera.h"

class RemoteCamera : public Camera {
public:
    // Empty, its draw list marked remote (the class factory).
    RemoteCamera();
    // A view of viewWidth x viewHeight at (x, y), drawn on plane into area;
    // the background is the metaroom's found at (x, y), else the one named.
    // Throws CameraException when the view is empty or no surface can be
    // made for it.
    RemoteCamera(int x, int y, int viewWidth, int viewHeight, const std::string& background, int backgroundLeft,
                 int backgroundTop, int plane, const IntRect& area);
    ~RemoteCamera() override;

    const char* GetClassName() const override { return "RemoteCamera"; }
    bool Write(OmbrelianArchive& archive) const override;
    // Throws CameraException when the surface cannot be made again.
    bool Read(OmbrelianArchive& archive) override;

    void Zoom(int pixels, int x, int y) override;
    void TrackAgent(const AgentHandle& agent, int xPercent, int yPercent, int style, int transition) override;
    // Renders the whole view without flipping; tracking is left alone.
    void Refresh() override;
    bool UpdateTracking() override;
    bool IsRemote() const override { return true; }

    // Scrolls and tracks, renders the view into the surface and stretches
    // it into the area, cut at the main view's edges.
    void Draw() override;
    // Renders the view only.
    void DrawMirrored() override;
    void SetScreenPosition(int x, int y) override;
    // The draw list's per-frame refresh: the area stays as it is.
    void UpdateBounds() override {}
    void UpdateBounds(const IntRect* area);
    // The area moves to (x, y), keeping its size.
    void MoveArea(int x, int y);

    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    const IntRect& GetScreenArea() const { return m_screenArea; }
    int GetAreaWidth() const { return m_areaWidth; }
    int GetAreaHeight() const { return m_areaHeight; }

private:
    void ComputeScales();
    // A surface of the view's size in place of the old one; false when none
    // could be made (the camera is left without one).
    bool MakeSurface();

    int m_areaWidth = 0;
    int m_areaHeight = 0;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    IntRect m_screenArea;
};
