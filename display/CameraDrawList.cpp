/*
 * Passes a camera's additions and removals on to the shared draw list, and turns that list into a
 * frame in two passes. UpdateDirtyCells comes first: it refreshes bounds, collects the background
 * cells under the drawables in view and stores the view origin. Draw then relies on those bounds
 * and that origin, and keeps the collected cells as the previous frame's. The lock holds back
 * changes and UpdateDirtyCells, but Draw does not look at it.
 */
#include "display/CameraDrawList.h"

#include <algorithm>

#include "common/OmbrelianArchive.h"
#include "display/Camera.h"
#include "display/DrawableObject.h"
#include "display/EntityImage.h"
#include "display/SharedDrawList.h"

namespace {

// Rounds toward minus infinity, so that pixel -1 lies in cell -1.
int CellOf(int coordinate) {
    // Plain division would put -1 in cell 0. Here -128 gives -((128 + 127) / 128) = -1, and -129
    // gives -2.
    return coordinate >= 0 ? coordinate / CameraDrawList::kCellSize
                           : -((-coordinate + CameraDrawList::kCellSize - 1) / CameraDrawList::kCellSize);
}

// Edges count as inside, so rectangles that share only a border line meet. Draw applies the same
// rule.
bool Meets(const IntRect& bounds, const IntRect& view) {
    return bounds.right >= view.left && bounds.left <= view.right && bounds.top <= view.bottom &&
           bounds.bottom >= view.top;
}

}  // namespace

bool CameraDrawList::Write(OmbrelianArchive& archive) const {
    // Read takes the four values back in this order, so the two methods must change together.
    archive.WriteInt32(static_cast<std::int32_t>(m_viewOrigin.x));
    archive.WriteInt32(static_cast<std::int32_t>(m_viewOrigin.y));
    archive.WriteInt32(m_locked);
    archive.WriteInt32(m_remote);
    return true;
}

bool CameraDrawList::Read(OmbrelianArchive& archive) {
    // An archive that is too old is refused before anything is read, so the members keep their
    // values.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t x = 0, y = 0;
    archive.ReadInt32(x);
    archive.ReadInt32(y);
    m_viewOrigin = IntPoint(x, y);
    archive.ReadInt32(m_locked);
    archive.ReadInt32(m_remote);
    return true;
}

bool CameraDrawList::AddEntityImage(EntityImage* image) {
    if (m_locked || !image)
        return false;
    return theSharedDrawList().Add(image->GetDrawable());
}

bool CameraDrawList::AddDrawable(DrawableObject* drawable) {
    if (m_locked)
        return false;
    return theSharedDrawList().Add(drawable);
}

bool CameraDrawList::AddCamera(Camera* camera) {
    if (m_locked || !camera)
        return false;
    return theSharedDrawList().Add(camera);
}

bool CameraDrawList::RemoveEntityImage(EntityImage* image) {
    if (m_locked || !image)
        return false;
    return theSharedDrawList().Remove(image->GetDrawable());
}

bool CameraDrawList::RelistEntityImage(EntityImage* image) {
    if (m_locked || !image)
        return false;
    SharedDrawList& shared = theSharedDrawList();
    // Add runs only when MoveToEnd answers false, so a listed image is moved and never added a
    // second time.
    return shared.MoveToEnd(image->GetDrawable()) || shared.Add(image->GetDrawable());
}

bool CameraDrawList::RemoveDrawable(DrawableObject* drawable) {
    if (m_locked)
        return false;
    return theSharedDrawList().Remove(drawable);
}

bool CameraDrawList::RemoveCamera(Camera* camera) {
    if (m_locked || !camera)
        return false;
    return theSharedDrawList().Remove(camera);
}

void CameraDrawList::UpdateDirtyCells(int viewX, int viewY) {
    if (m_locked || !m_camera)
        return;
    SharedDrawList& shared = theSharedDrawList();
    IntRect view;
    m_camera->GetViewArea(view);
    const IntPoint origin = m_camera->GetBackgroundOrigin();
    // A frame that was not drawn leaves nothing to repair.
    m_dirtyCells.clear();
    // The mark grid spans the cells of the view, counted from the background's origin. With origin
    // 0, a view from 300 to 939 covers cells 2 to 7, so the width is 7 - 2 + 1 = 6.
    m_marksOrigin = IntPoint(CellOf(view.left - origin.x), CellOf(view.top - origin.y));
    m_marksWidth = CellOf(view.right - origin.x) - m_marksOrigin.x + 1;
    m_marksHeight = CellOf(view.bottom - origin.y) - m_marksOrigin.y + 1;
    m_marks.assign(static_cast<std::size_t>(m_marksWidth) * static_cast<std::size_t>(m_marksHeight), 0);

    // While the shared flag stands, only cameras refresh their bounds; otherwise each drawable
    // does, even one out of view, because the test against the view needs current bounds.
    const bool refreshAll = !shared.AreBoundsUpdated();
    for (const auto& [plane, drawables] : shared.GetPlanes()) {
        for (DrawableObject* drawable : drawables) {
            if (refreshAll || drawable->IsCamera())
                drawable->UpdateBounds();
            const IntRect& bounds = drawable->GetBounds();
            if (!Meets(bounds, view))
                continue;
            // Clipping to the view first keeps a huge drawable from walking cells far outside the
            // grid.
            MarkCells(CellOf(std::max(bounds.left, view.left) - origin.x),
                      CellOf(std::max(bounds.top, view.top) - origin.y),
                      CellOf(std::min(bounds.right, view.right) - origin.x),
                      CellOf(std::min(bounds.bottom, view.bottom) - origin.y));
        }
    }
    // Set only after the whole list was walked, since it vouches for the bounds of every drawable.
    shared.SetBoundsUpdated(true);
    m_viewOrigin = IntPoint(viewX, viewY);
}

void CameraDrawList::MarkCells(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int gx = x - m_marksOrigin.x, gy = y - m_marksOrigin.y;
            if (gx < 0 || gy < 0 || gx >= m_marksWidth || gy >= m_marksHeight)
                continue;
            // One byte per cell, row by row. Overlapping drawables find the mark set and do not
            // list the cell again.
            std::uint8_t& mark = m_marks[static_cast<std::size_t>(gy) * static_cast<std::size_t>(m_marksWidth) + gx];
            if (mark)
                continue;
            mark = 1;
            m_dirtyCells.emplace_back(x, y);
        }
    }
}

void CameraDrawList::Draw() {
    if (!m_camera)
        return;
    IntRect view;
    m_camera->GetViewArea(view);
    const bool remote = m_camera->IsRemote();
    for (const auto& [plane, drawables] : theSharedDrawList().GetPlanes()) {
        for (DrawableObject* drawable : drawables) {
            if (drawable->IsRemoteShy() && remote)
                continue;
            // The camera is itself a drawable in the shared list and must not draw itself into its
            // own view.
            if (drawable->IsCamera() && drawable == static_cast<DrawableObject*>(m_camera))
                continue;
            if (m_remote && (drawable->IsCameraShy() || drawable->IsCamera()))
                continue;
            const IntRect& bounds = drawable->GetBounds();
            if (bounds.left > view.right || bounds.top > view.bottom || view.left > bounds.right ||
                view.top > bounds.bottom)
                continue;
            // World to screen: bounds.left 500 with a view origin of 300 gives 200. It is set
            // right before each draw because the drawable belongs to a shared list.
            drawable->SetScreenPosition(bounds.left - m_viewOrigin.x, bounds.top - m_viewOrigin.y);
            drawable->Draw();
        }
    }
    // The swap keeps both buffers' storage; the clear then drops the older frame's cells.
    m_previousDirtyCells.swap(m_dirtyCells);
    m_dirtyCells.clear();
}
