#include "display/Camera.h"

#include "display/DisplayEngine.h"
#include "display/EntityImage.h"

Camera::Camera() {
    m_camera = true;
    m_drawList.SetOwner(this);
}

bool Camera::Intersects(const IntRect& rect) {
    return rect.right >= m_viewArea.left && rect.left <= m_viewArea.right && rect.bottom >= m_viewArea.top &&
           rect.top <= m_viewArea.bottom;
}

IntPoint& Camera::GetPosition(IntPoint& out) {
    out = m_position;
    return out;
}

bool Camera::RemoveDrawable(DrawableObject* drawable) { return m_drawList.RemoveDrawable(drawable); }

bool Camera::RemoveEntityImage(EntityImage* image, bool) { return m_drawList.RemoveEntityImage(image); }

bool Camera::AddDrawable(DrawableObject* drawable) { return drawable && m_drawList.AddDrawable(drawable); }

bool Camera::AddEntityImage(EntityImage* image) { return image && m_drawList.AddEntityImage(image); }

void Camera::UpdatePlane(EntityImage* image) {
    RemoveEntityImage(image, false);
    AddEntityImage(image);
}

IntRect& Camera::GetViewArea(IntRect& out) const {
    out = m_viewArea;
    return out;
}

bool Camera::IsInView(int x, int y) const {
    return x >= m_viewArea.left && x <= m_viewArea.right && y >= m_viewArea.top && y <= m_viewArea.bottom;
}

void Camera::ScreenToWorld(int& x, int& y) const {
    x += m_viewArea.left;
    y += m_viewArea.top;
}

bool Camera::WorldToScreen(int& x, int& y) const {
    x -= m_viewArea.left;
    y -= m_viewArea.top;
    return x >= m_screenRect.left && x <= m_screenRect.right && y >= m_screenRect.top && y <= m_screenRect.bottom;
}

void Camera::MoveTo(int x, int y) {
    if (m_position == IntPoint(x, y)) return;
    m_position = IntPoint(x, y);
    m_viewChanged = true;
    ComputeViewRects();
}

IntPoint Camera::GetBackgroundOrigin() const {
    IntPoint origin;
    return m_background.GetOrigin(origin);
}

void Camera::FitViewToDisplay() {
    const IntRect& display = theDisplayEngine().GetDisplayRect();
    const int width = display.right - display.left, height = display.bottom - display.top;
    if (width == m_viewWidth && height == m_viewHeight) return;
    m_viewWidth = width;
    m_viewHeight = height;
    m_viewChanged = true;
    ComputeViewRects();
}

void Camera::ComputeViewRects() {
    m_screenRect = IntRect(0, 0, m_viewWidth, m_viewHeight);
    m_viewArea = IntRect(m_position.x, m_position.y, m_position.x + m_viewWidth, m_position.y + m_viewHeight);
    m_bounds = IntRect(0, 0, m_viewWidth, m_viewHeight);
}

void Camera::Render(bool completeRedraw, bool noFlip) {
    if (m_renderingDisabled) return;
    FitViewToDisplay();
    if (m_viewChanged) completeRedraw = true;
    m_background.SetViewPosition(m_position);
    m_drawList.UpdateDirtyCells(m_viewArea.left, m_viewArea.top);
    DisplayEngine& display = theDisplayEngine();
    // Nothing moved and nothing stands in view: the picture shown is still
    // right, and an idle engine neither draws nor presents.
    if (!completeRedraw && m_drawList.GetDirtyCells().empty() && m_drawList.GetPreviousDirtyCells().empty() &&
        display.GetShownFastDrawingObjects().empty())
        return;
    display.DrawFrame(&m_background, &m_drawList, completeRedraw ? 1 : 0, noFlip, nullptr);
    m_viewChanged = false;
}
