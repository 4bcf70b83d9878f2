#pragma once
// Something that draws straight into the frame before and after the world,
// outside the draw list (the world's map image). The display engine owns the
// objects it is given and keeps the shown ones sorted by plane.
#include "common/BasicException.h"

class CameraDrawList;

class FastDrawingObject {
public:
    class FastDrawingObjectException : public BasicException {
    public:
        using BasicException::BasicException;
    };

    FastDrawingObject(int plane, bool fullScreen) : m_fullScreen(fullScreen), m_plane(plane) {}
    virtual ~FastDrawingObject() = default;
    FastDrawingObject(const FastDrawingObject&) = delete;
    FastDrawingObject& operator=(const FastDrawingObject&) = delete;

    // Before the frame's target is locked; the result is not used.
    virtual bool PreDraw() = 0;
    // After the draw list, the target unlocked; the object locks and draws
    // itself.
    virtual void PostDraw(CameraDrawList* drawList) = 0;
    // Called on every object just before the engine deletes them all.
    virtual void NoOp() {}

    // Through the display engine: delete (when shown), show, hide.
    void Delete();
    void Show();
    void Hide();

    int GetPlane() const { return m_plane; }
    bool WasMadeFullScreen() const { return m_fullScreen; }

private:
    bool m_fullScreen;
    int m_plane;
};
