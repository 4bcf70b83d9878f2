#pragma once
// A camera's handle on the shared draw list: it adds and removes the
// camera's drawables, draws the list into the camera's view plane by plane,
// and records which 128x128 background cells the drawables covered, so that
// the next frame repairs exactly those.
#include <cstdint>
#include <vector>

#include "common/IntRect.h"

class Camera;
class DrawableObject;
class EntityImage;
class OmbrelianArchive;

class CameraDrawList {
public:
    static constexpr int kCellSize = 128;

    CameraDrawList() = default;
    virtual ~CameraDrawList() = default;
    CameraDrawList(const CameraDrawList&) = delete;
    CameraDrawList& operator=(const CameraDrawList&) = delete;

    // View origin, locked and remote flags.
    virtual bool Write(OmbrelianArchive& archive) const;
    virtual bool Read(OmbrelianArchive& archive);

    void SetOwner(Camera* camera) { m_camera = camera; }
    void SetRemote(bool remote) { m_remote = remote; }
    bool IsRemote() const { return m_remote; }

    // Every add and remove answers false while the list is locked. Adding a
    // drawable already listed is refused.
    bool AddEntityImage(EntityImage* image);
    bool AddDrawable(DrawableObject* drawable);
    bool AddCamera(Camera* camera);
    bool RemoveEntityImage(EntityImage* image);
    // Removes and adds again in one move: the image goes to the end of its
    // plane (added when it was not listed).
    bool RelistEntityImage(EntityImage* image);
    bool RemoveDrawable(DrawableObject* drawable);
    bool RemoveCamera(Camera* camera);

    // Before a frame: refreshes bounds and marks the cells under every
    // drawable in view.
    void UpdateDirtyCells(int viewX, int viewY);
    // During a frame, the target locked: every drawable in plane order.
    void Draw();
    // From now on adds and removes are ignored.
    void Lock() { m_locked = true; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    void SetViewOrigin(int x, int y) { m_viewOrigin = IntPoint(x, y); }
    const IntPoint& GetViewOrigin() const { return m_viewOrigin; }

    const std::vector<IntPoint>& GetDirtyCells() const { return m_dirtyCells; }
    const std::vector<IntPoint>& GetPreviousDirtyCells() const { return m_previousDirtyCells; }

private:
    // Marks the cells (left .. right, top .. bottom) once each.
    void MarkCells(int left, int top, int right, int bottom);

    bool m_remote = false;
    IntPoint m_viewOrigin;
    Camera* m_camera = nullptr;
    bool m_locked = false;
    std::vector<IntPoint> m_dirtyCells;
    std::vector<IntPoint> m_previousDirtyCells;
    // This frame's marks over the cells of the view, so that a cell is
    // listed once without searching the list.
    std::vector<std::uint8_t> m_marks;
    IntPoint m_marksOrigin;
    int m_marksWidth = 0;
    int m_marksHeight = 0;
};
