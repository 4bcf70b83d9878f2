/*
 * Keeps a line between two world points in the main camera's draw list and draws the part of it
 * that is in view. The constructor and Reuse share one path: clamp the ends, clip them, and list
 * the line only if some of it is visible. Draw clips again through RefreshScreenEnds, which
 * repeats the work only after the ends or the view changed. m_valid links the steps: placing sets
 * it, Retire clears it, and Draw does nothing without it.
 */
#include "display/LineDrawable.h"

#include <algorithm>

#include "common/FloatConversion.h"
#include "display/DisplayEngine.h"
#include "display/MainCamera.h"
#include "display/SharedDrawList.h"

LineDrawable::LineDrawable(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                           std::uint8_t stippleOn, std::uint8_t stippleOff, unsigned stipplePhase, int plane) {
    Reuse(x1, y1, x2, y2, red, green, blue, stippleOn, stippleOff, stipplePhase, plane);
}

void LineDrawable::Retire() {
    // Only a valid line can be listed: one out of view never was.
    if (m_valid)
        theSharedDrawList().Remove(this);
    m_valid = false;
}

bool LineDrawable::ScreenEnds(int& x1, int& y1, int& x2, int& y2) const {
    MainCamera& camera = theMainCamera();
    IntRect view;
    camera.GetViewArea(view);
    // The clipping works on copies. The stored world ends stay whole, so the line can be clipped
    // afresh when the camera moves.
    x1 = m_x1, y1 = m_y1, x2 = m_x2, y2 = m_y2;
    if (!ClipLine(view, x1, y1, x2, y2))
        return false;
    camera.WorldToScreen(x1, y1);
    camera.WorldToScreen(x2, y2);
    return true;
}

inline bool LineDrawable::RefreshScreenEnds() {
    IntRect view;
    theMainCamera().GetViewArea(view);
    const LineEnds ends{m_x1, m_y1, m_x2, m_y2};
    if (m_clipKept && m_clipEnds == ends && m_clipView == view)
        return m_clipInView;
    // After a false answer these members are not screen coordinates, because the clipper stopped
    // before the conversion. Draw therefore returns before using them.
    m_clipInView = ScreenEnds(m_screenX1, m_screenY1, m_screenX2, m_screenY2);
    m_clipEnds = ends;
    m_clipView = view;
    m_clipKept = true;
    return m_clipInView;
}

inline bool LineDrawable::Place(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                std::uint8_t stippleOn, std::uint8_t stippleOff, unsigned stipplePhase, int plane) {
    // The ends must be stored before RefreshScreenEnds, which reads them from the members.
    m_x1 = x1, m_y1 = y1, m_x2 = x2, m_y2 = y2;
    m_plane = plane;
    if (!RefreshScreenEnds())
        return false;
    m_red = red, m_green = green, m_blue = blue;
    m_stippleOn = stippleOn, m_stippleOff = stippleOff, m_stipplePhase = stipplePhase;
    m_valid = true;
    MainCamera& camera = theMainCamera();
    // Removing first keeps a line that is already listed from being listed twice.
    camera.RemoveDrawable(this);
    camera.AddDrawable(this);
    return true;
}

void LineDrawable::Reuse(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                         std::uint8_t stippleOn, std::uint8_t stippleOff, unsigned stipplePhase, int plane) {
    // Ends from scripts may be any integers: held within the coordinate
    // limit, far beyond any world, their differences and clipping stay in
    // range.
    for (int* end : {&x1, &y1, &x2, &y2})
        *end = float_conversion::Clamp(*end);
    m_remoteShy = true;
    // Only the span between the ends, laid at the origin: (10, 40) to (30, 60) gives (0, 0, 20,
    // 20). UpdateBounds works out the real world rectangle.
    m_bounds = IntRect(0, 0, x2 - x1, y2 - y1);
    m_valid = Place(x1, y1, x2, y2, red, green, blue, stippleOn, stippleOff, stipplePhase, plane);
}

void LineDrawable::ChangePlane(int plane) {
    m_plane = plane;
    if (!m_valid)
        return;
    MainCamera& camera = theMainCamera();
    camera.RemoveDrawable(this);
    camera.AddDrawable(this);
}

void LineDrawable::Draw() {
    if (!m_valid)
        return;
    // The view may have moved since the line was placed. A line now out of view is skipped but
    // stays listed, so it shows again when the view returns.
    if (!RefreshScreenEnds())
        return;
    theDisplayEngine().DrawStippledLine(m_screenX1, m_screenY1, m_screenX2, m_screenY2, m_red, m_green, m_blue,
                                        m_stippleOn, m_stippleOff, m_stipplePhase);
}

bool LineDrawable::Intersects(const IntRect& rect) { return theMainCamera().Intersects(rect); }

IntPoint& LineDrawable::GetPosition(IntPoint& out) {
    out = IntPoint(m_screenX1, m_screenY1);
    return out;
}

void LineDrawable::UpdateBounds() {
    int x1 = m_screenX1, y1 = m_screenY1, x2 = m_screenX2, y2 = m_screenY2;
    MainCamera& camera = theMainCamera();
    camera.ScreenToWorld(x1, y1);
    camera.ScreenToWorld(x2, y2);
    // The ends may come in any order, hence min and max. The added 1 makes right and bottom
    // exclusive, so a level line still has a height: (5, 7) to (9, 7) gives (5, 7, 10, 8).
    m_bounds = IntRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1);
}
