#pragma once
// Stand-in: lacks scrolling, tracking, dragging, key, edge and wheel
// scrolling, background changes and transitions, requested view sizes,
// floating agents, snapshots, remote cameras and archiving.
// A view onto the world: a rectangle of world coordinates over the current
// background, the camera's handle on the shared draw list, and rendering
// through the display engine. It is itself a drawable, so that cameras can
// stand in the draw list.
#include "common/IntRect.h"
#include "display/Background.h"
#include "display/CameraDrawList.h"
#include "display/DrawableObject.h"

class EntityImage;

class Camera : public DrawableObject {
public:
    Camera();
    ~Camera() override = default;

    // As a drawable, a camera draws nothing by itself here.
    void Draw() override {}
    void DrawMirrored() override {}
    bool Intersects(const IntRect& rect) override;
    IntPoint& GetPosition(IntPoint& out) override;
    void SetScreenPosition(int, int) override {}
    void UpdateBounds() override {}

    virtual bool RemoveDrawable(DrawableObject* drawable);
    virtual bool RemoveEntityImage(EntityImage* image, bool stopTracking);
    virtual bool AddDrawable(DrawableObject* drawable);
    virtual bool AddEntityImage(EntityImage* image);
    // Sorts the image by its new plane: removed, then added again.
    virtual void UpdatePlane(EntityImage* image);
    virtual bool IsRemote() const { return false; }

    IntRect& GetViewArea(IntRect& out) const;
    const IntRect& GetScreenRect() const { return m_screenRect; }
    bool IsInView(int x, int y) const;
    // Adds the view's world left and top.
    void ScreenToWorld(int& x, int& y) const;
    // Subtracts them; true when the point lies in the view, edges included.
    bool WorldToScreen(int& x, int& y) const;
    // The view moves to (x, y); the next frame redraws it all.
    void MoveTo(int x, int y);
    IntPoint GetBackgroundOrigin() const;
    Background& GetCurrentBackground() { return m_background; }
    CameraDrawList& GetDrawList() { return m_drawList; }
    bool HasViewChanged() const { return m_viewChanged; }

    // Draws the view: the whole of it, or only what changed under the
    // drawables; presents unless noFlip.
    void Render(bool completeRedraw, bool noFlip);

protected:
    // The view's size follows the display's; a change marks the view as
    // changed.
    void FitViewToDisplay();
    void ComputeViewRects();

    IntRect m_screenRect;
    IntRect m_viewArea;
    IntPoint m_position;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    CameraDrawList m_drawList;
    Background m_background;
    bool m_renderingDisabled = true;
    bool m_viewChanged = true;
};
