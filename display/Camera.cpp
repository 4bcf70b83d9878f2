#include "display/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "agents/Agent.h"
#include "common/ClassRegistry.h"
#include "common/DirectoryTable.h"
#include "common/FloatConversion.h"
#include "common/OmbrelianArchive.h"
#include "common/Vector2D.h"
#include "display/CameraMapLink.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "platform/Surface.h"

namespace {

PersistantObject* MakeCamera() { return new Camera; }
const int cameraRegistration = ClassRegistry::Register("Camera", MakeCamera);

// The widest and tallest view an archive may give a camera: far beyond any
// display, and small enough that the view's edges and size never overflow
// the arithmetic of scrolling and tracking.
constexpr std::int64_t kMaxViewSize = 32767;

// A view area read from an archive: edges in order and a size in range.
bool IsReadableViewArea(const IntRect& area) {
    const std::int64_t width = static_cast<std::int64_t>(area.right) - area.left;
    const std::int64_t height = static_cast<std::int64_t>(area.bottom) - area.top;
    return width >= 0 && height >= 0 && width <= kMaxViewSize && height <= kMaxViewSize;
}

}  // namespace

Camera::Camera() {
    m_backgroundObjects = {std::make_unique<Background>(), std::make_unique<Background>()};
    m_backgrounds = {m_backgroundObjects[0].get(), m_backgroundObjects[1].get()};
    InitialiseDrawable();
}

Camera::Camera(int x, int y, int viewWidth, int viewHeight, const std::string& background, int backgroundLeft,
               int backgroundTop)
    : Camera() {
    m_position = IntPoint(x, y);
    m_bounds = IntRect(0, 0, viewWidth, viewHeight);
    m_requestedWidth = viewWidth;
    m_requestedHeight = viewHeight;
    if (!background.empty())
        m_backgrounds[0]->Load(FilePath(background + ".blk", BACKGROUNDS_DIR), backgroundLeft, backgroundTop, this);
    m_backgrounds[0]->SetViewPosition(m_position);
    m_drawList.SetViewOrigin(x, y);
    m_drawList.SetLocked(false);
    ComputeViewRects();
    m_renderingDisabled = false;
}

Camera::~Camera() = default;

void Camera::InitialiseDrawable() {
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

// ---- drawables ----

bool Camera::RemoveDrawable(DrawableObject* drawable) { return m_drawList.RemoveDrawable(drawable); }

bool Camera::RemoveEntityImage(EntityImage* image, bool stopTracking) {
    // The creature's tracking mark stays, so that a rebuilt body can be
    // tracked again.
    if (stopTracking && m_trackedAgent.IsValid() && m_trackedAgent.GetAgent().GetEntityImage() == image)
        m_trackedAgent = AgentHandle();
    return m_drawList.RemoveEntityImage(image);
}

bool Camera::AddDrawable(DrawableObject* drawable) { return drawable && m_drawList.AddDrawable(drawable); }

bool Camera::AddEntityImage(EntityImage* image) { return image && m_drawList.AddEntityImage(image); }

void Camera::UpdatePlane(EntityImage* image) {
    // Keeps the image's list entry: a plane change happens for every part
    // of every creature on each pose step.
    m_drawList.RelistEntityImage(image);
}

void Camera::AddFloatingAgent(const AgentHandle& agent) { m_floatingAgents.push_back(agent); }

void Camera::RemoveFloatingAgent(const AgentHandle& agent) {
    const auto found = std::find(m_floatingAgents.begin(), m_floatingAgents.end(), agent);
    if (found != m_floatingAgents.end())
        m_floatingAgents.erase(found);
}

// ---- the view's size and place ----

void Camera::GetViewSize(int& width, int& height) {
    // What the display can show of the background; a view over no
    // background is as large as the display.
    const IntRect& display = theDisplayEngine().GetDisplayRect();
    const Background& background = *m_backgrounds[0];
    width = display.right - display.left;
    height = display.bottom - display.top;
    if (background.HasGallery()) {
        width = std::min(width, background.GetPixelWidth());
        height = std::min(height, background.GetPixelHeight());
    }
    if (m_requestedWidth != -1 && m_requestedHeight != -1) {
        // Each axis by itself; a request the display cannot meet is lowered
        // for good.
        if (m_requestedWidth >= width && width != 0)
            m_requestedWidth = width;
        else
            width = m_requestedWidth;
        if (m_requestedHeight >= height && height != 0)
            m_requestedHeight = height;
        else
            height = m_requestedHeight;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
}

void Camera::ComputeViewRects() {
    int width = 0, height = 0;
    GetViewSize(width, height);
    if (width != m_viewWidth || height != m_viewHeight)
        m_viewChanged = true;
    m_viewWidth = width;
    m_viewHeight = height;
    m_screenRect = IntRect(0, 0, m_viewWidth, m_viewHeight);
    m_viewArea = IntRect(m_position.x, m_position.y, m_position.x + m_viewWidth, m_position.y + m_viewHeight);
}

void Camera::ClampPosition(int& x, int& y) {
    const Background& background = *m_backgrounds[0];
    // Nothing to keep the view over.
    if (!background.HasGallery())
        return;
    IntPoint origin;
    background.GetOrigin(origin);
    int width = 0, height = 0;
    GetViewSize(width, height);
    // Wide: a position from a script may be any integer. The view's far
    // edge stays at the background's, its near edge at the origin; either
    // lies between the origin and the position asked for, so fits an int.
    auto clampAxis = [](int& at, int origin, int size, int view) {
        const std::int64_t farthest = std::int64_t{origin} + size - view;
        at = static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(at, farthest), origin));
    };
    clampAxis(x, origin.x, background.GetPixelWidth(), width);
    clampAxis(y, origin.y, background.GetPixelHeight(), height);
}

void Camera::MoveTo(int x, int y, int pan) {
    if (pan != panJump) {
        ScrollTo(x, y);
        return;
    }
    ClampPosition(x, y);
    if (m_position == IntPoint(x, y))
        return;
    m_position = IntPoint(x, y);
    m_viewChanged = true;
    ComputeViewRects();
}

void Camera::CentreOn(int x, int y, int pan) {
    // A centre from a script may be any integer: one beyond the coordinate
    // limit is taken at it, so that the view's corner stays in range.
    x = float_conversion::Clamp(x);
    y = float_conversion::Clamp(y);
    if (pan == panSmoothWhenInView)
        pan = IsInView(x, y) ? panSmooth : panJump;
    MoveTo(x - m_screenRect.right / 2, y - m_screenRect.bottom / 2, pan);
}

void Camera::MoveBy(int dx, int dy) {
    // Held within the coordinate limit: a step and a position, each from a
    // saved world, may together pass an int's range.
    const auto step = [](int from, int by) {
        constexpr std::int64_t kLimit = float_conversion::kCoordinateLimit;
        return static_cast<int>(std::clamp(std::int64_t{from} + by, -kLimit, kLimit));
    };
    MoveTo(step(m_position.x, dx), step(m_position.y, dy), panJump);
}

// ---- queries ----

void Camera::GetViewCentre(int& x, int& y) const {
    x = m_viewArea.left + m_screenRect.right / 2;
    y = m_viewArea.top + m_screenRect.bottom / 2;
}

bool Camera::IsInView(int x, int y) const {
    return x >= m_viewArea.left && x <= m_viewArea.right && y >= m_viewArea.top && y <= m_viewArea.bottom;
}

void Camera::ScreenToWorld(int& x, int& y) const {
    x += m_viewArea.left;
    y += m_viewArea.top;
}

void Camera::ScreenToWorld(Vector2D& point) const {
    point.x += static_cast<float>(m_viewArea.left);
    point.y += static_cast<float>(m_viewArea.top);
}

bool Camera::WorldToScreen(int& x, int& y) const {
    x -= m_viewArea.left;
    y -= m_viewArea.top;
    return x >= m_screenRect.left && x <= m_screenRect.right && y >= m_screenRect.top && y <= m_screenRect.bottom;
}

bool Camera::WorldToScreen(Vector2D& point) const {
    point.x -= static_cast<float>(m_viewArea.left);
    point.y -= static_cast<float>(m_viewArea.top);
    const int x = static_cast<int>(std::lround(point.x)), y = static_cast<int>(std::lround(point.y));
    return x >= m_screenRect.left && x <= m_screenRect.right && y >= m_screenRect.top && y <= m_screenRect.bottom;
}

std::string& Camera::GetBackgroundName(std::string& out) const { return m_backgrounds[0]->GetFileName(out); }

IntPoint Camera::GetBackgroundOrigin() const {
    IntPoint origin;
    return m_backgrounds[0]->GetOrigin(origin);
}

AgentHandle& Camera::GetTrackedAgent(AgentHandle& out) const {
    out = m_trackedAgent;
    return out;
}

// ---- rendering ----

void Camera::Render(bool completeRedraw, bool noFlip) {
    if ((m_transitionPending && !noFlip) || m_renderingDisabled)
        return;
    int x = m_position.x, y = m_position.y;
    ClampPosition(x, y);
    if (m_position != IntPoint(x, y))
        m_viewChanged = true;
    m_position = IntPoint(x, y);
    m_backgrounds[0]->SetViewPosition(m_position);
    ComputeViewRects();
    // Indexed: a floating agent may add or remove floating agents.
    for (std::size_t i = 0; i < m_floatingAgents.size(); ++i) {
        AgentHandle agent = m_floatingAgents[i];
        if (agent.IsValid())
            agent.GetAgent().UpdateFloatingPosition();
    }
    if (m_viewChanged)
        completeRedraw = true;
    m_drawList.UpdateDirtyCells(m_position.x, m_position.y);
    DisplayEngine& display = theDisplayEngine();
    // Nothing moved and nothing stands in the main view: the picture shown
    // is still right, and an idle engine neither draws nor presents.
    if (!m_surface && !completeRedraw && m_drawList.GetDirtyCells().empty() &&
        m_drawList.GetPreviousDirtyCells().empty() && display.GetShownFastDrawingObjects().empty())
        return;
    display.DrawFrame(m_backgrounds[0], &m_drawList, completeRedraw ? 1 : 0, noFlip, m_surface.get());
    // A complete frame shows the changed view.
    if (completeRedraw)
        m_viewChanged = false;
}

void Camera::Refresh() {
    UpdateTracking();
    Render(true, m_noFlip);
}

bool Camera::ChangeDisplayMode(int width, int height) {
    const bool changed = theDisplayEngine().ChangeDisplayMode(width, height, false);
    Render(true, false);
    return changed;
}

// ---- archive ----

bool Camera::Write(OmbrelianArchive& archive) const {
    DrawableObject::Write(archive);
    m_drawList.Write(archive);
    for (const IntPoint* point : {&m_scrollStep, &m_scrollRemaining, &m_scrollDone}) {
        archive.WriteInt32(static_cast<std::int32_t>(point->x));
        archive.WriteInt32(static_cast<std::int32_t>(point->y));
    }
    for (int value : m_unusedPair)
        archive.WriteInt32(static_cast<std::int32_t>(value));
    archive.WriteInt32(static_cast<std::int32_t>(m_requestedWidth));
    archive.WriteInt32(static_cast<std::int32_t>(m_requestedHeight));
    archive.WriteIntRect(m_viewArea);
    archive.WriteInt32(static_cast<std::int32_t>(m_position.x));
    archive.WriteInt32(static_cast<std::int32_t>(m_position.y));
    WriteAgentHandle(archive, m_trackedAgent);
    archive.WriteInt32(static_cast<std::int32_t>(m_trackXPercent));
    archive.WriteInt32(static_cast<std::int32_t>(m_trackYPercent));
    archive.WriteInt32(static_cast<std::int32_t>(m_trackStyle));
    archive.WriteInt32(m_trackInRect);
    archive.WriteInt32(static_cast<std::int32_t>(m_trackSavedPosition.x));
    archive.WriteInt32(static_cast<std::int32_t>(m_trackSavedPosition.y));
    archive.WriteInt32(static_cast<std::int32_t>(m_trackMetaRoom));
    archive.WriteInt32(static_cast<std::int32_t>(m_trackTransition));
    archive.WriteInt32(m_dragging);
    archive.WriteInt32(static_cast<std::int32_t>(m_dragLastX));
    archive.WriteInt32(static_cast<std::int32_t>(m_dragLastY));
    archive.WriteObject(m_pointerImage);
    for (int value : {m_keyScrollSpeedX, m_keyScrollSpeedY, m_keyScrollIndexX, m_keyScrollIndexY, m_keyScrollDirectionX,
                      m_keyScrollDirectionY})
        archive.WriteInt32(static_cast<std::int32_t>(value));
    archive.WriteInt32(m_transitionPending);
    archive.WriteInt32(m_renderingDisabled);
    m_backgroundObjects[0]->Write(archive);
    m_backgroundObjects[1]->Write(archive);
    archive.WriteInt32(m_backgrounds[0] == m_backgroundObjects[1].get());
    return true;
}

bool Camera::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    if (!DrawableObject::Read(archive))
        return false;
    m_camera = true;
    m_drawList.Read(archive);
    auto readInt = [&archive](int& value) {
        std::int32_t read = 0;
        archive.ReadInt32(read);
        value = read;
    };
    // A scroll under way moves within the coordinate limit: larger distances
    // are taken at it.
    for (IntPoint* point : {&m_scrollStep, &m_scrollRemaining, &m_scrollDone}) {
        readInt(point->x);
        readInt(point->y);
        *point = IntPoint(float_conversion::Clamp(point->x), float_conversion::Clamp(point->y));
    }
    for (int& value : m_unusedPair)
        readInt(value);
    readInt(m_requestedWidth);
    readInt(m_requestedHeight);
    archive.ReadIntRect(m_viewArea);
    if (!IsReadableViewArea(m_viewArea))
        throw OmbrelianArchive::Exception("Camera: the archive holds a view area out of range");
    readInt(m_position.x);
    readInt(m_position.y);
    m_position = IntPoint(float_conversion::Clamp(m_position.x), float_conversion::Clamp(m_position.y));
    ReadAgentHandle(archive, m_trackedAgent);
    readInt(m_trackXPercent);
    readInt(m_trackYPercent);
    readInt(m_trackStyle);
    archive.ReadInt32(m_trackInRect);
    readInt(m_trackSavedPosition.x);
    readInt(m_trackSavedPosition.y);
    readInt(m_trackMetaRoom);
    readInt(m_trackTransition);
    archive.ReadInt32(m_dragging);
    readInt(m_dragLastX);
    readInt(m_dragLastY);
    m_dragLastX = float_conversion::Clamp(m_dragLastX);
    m_dragLastY = float_conversion::Clamp(m_dragLastY);
    ReadObjectPointer(archive, m_pointerImage);
    for (int* value : {&m_keyScrollSpeedX, &m_keyScrollSpeedY, &m_keyScrollIndexX, &m_keyScrollIndexY,
                       &m_keyScrollDirectionX, &m_keyScrollDirectionY})
        readInt(*value);
    archive.ReadInt32(m_transitionPending);
    archive.ReadInt32(m_renderingDisabled);
    if (!m_backgroundObjects[0]->Read(archive) || !m_backgroundObjects[1]->Read(archive))
        return false;
    bool secondCurrent = false;
    archive.ReadInt32(secondCurrent);
    m_backgrounds = {m_backgroundObjects[secondCurrent ? 1 : 0].get(),
                     m_backgroundObjects[secondCurrent ? 0 : 1].get()};
    m_drawList.SetOwner(this);
    m_drawList.SetLocked(false);
    m_viewWidth = m_viewArea.right - m_viewArea.left;
    m_viewHeight = m_viewArea.bottom - m_viewArea.top;
    m_screenRect = IntRect(0, 0, m_viewWidth, m_viewHeight);
    m_viewChanged = true;
    return true;
}
