/*
 * Renders a second view of the world into a surface of its own, then stretches it into an area of
 * the main view. Draw drives a frame: scroll or track, render, cut the area at the main view's
 * edges, blit. The scales are the area's size over the requested view's size, so ComputeScales and
 * MakeSurface both have to follow a change of the requested size, as they do in Zoom. Read takes
 * the base camera's state first, because the surface gets its size from it.
 */
#include "display/RemoteCamera.h"

#include <algorithm>

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/OmbrelianArchive.h"
#include "display/CameraMapLink.h"
#include "display/DisplayEngine.h"
#include "display/MainCamera.h"
#include "platform/Surface.h"

namespace {

// The site number is what tells a failed construction from a failed read, since NoSurface gives
// both the same message text.
constexpr int kConstructionSite = 1;
constexpr int kReadSite = 2;

PersistantObject* MakeRemoteCamera() { return new RemoteCamera; }
const int remoteCameraRegistration = ClassRegistry::Register("RemoteCamera", MakeRemoteCamera);

Camera::CameraException NoSurface(int site) {
    return Camera::CameraException(
        ErrorMessageHandler::Format("display_engine", displayEngineNoCameraSurface, "RemoteCamera::RemoteCamera"),
        site);
}

// A length of the area as a length of the view, kept within the range of
// int whatever scale an archive gave.
int ToViewLength(int length, float scale) {
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // A length of 150 at scale 2.0 gives 75; fractions are cut towards zero.
    constexpr double kLimit = 1e9;
    const double value = static_cast<double>(length) / static_cast<double>(scale);
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// A metaroom's rectangle as a background area: its last pixel included.
IntRect AreaOf(const IntRect& location) {
    return IntRect(location.left, location.top, location.right - 1, location.bottom - 1);
}

}  // namespace

RemoteCamera::RemoteCamera() { m_drawList.SetRemote(true); }

RemoteCamera::RemoteCamera(int x, int y, int viewWidth, int viewHeight, const std::string& background,
                           int backgroundLeft, int backgroundTop, int plane, const IntRect& area)
    : Camera(x, y, viewWidth, viewHeight, background, backgroundLeft, backgroundTop) {
    // Made remote at once, so that even the first render leaves out what a
    // remote view must not show.
    m_drawList.SetRemote(true);
    // An empty view would have no scale.
    if (viewWidth <= 0 || viewHeight <= 0)
        throw NoSurface(kConstructionSite);
    m_plane = plane;
    // The order matters: the scales need the area size that UpdateBounds stores. If the surface
    // then fails, the throw skips this class's destructor, but m_surface is null by then, so no
    // surface is left to release.
    UpdateBounds(&area);
    ComputeScales();
    ComputeViewRects();
    if (!MakeSurface())
        throw NoSurface(kConstructionSite);

    CameraMapLink& map = theCameraMapLink();
    int id = -1;
    IntRect location;
    std::string metaRoomBackground;
    if (map.GetMetaRoomIDAt(x, y, id) && map.GetMetaRoomLocation(id, location) &&
        map.GetCurrentBackground(id, metaRoomBackground) && !metaRoomBackground.empty())
        ChangeMetaRoom(metaRoomBackground, AreaOf(location), -1, -1, 0, false);
    SetPosition(IntPoint(x, y));
}

RemoteCamera::~RemoteCamera() { theDisplayEngine().ReleaseSurface(m_surface); }

void RemoteCamera::ComputeScales() {
    m_scaleX = static_cast<float>(m_areaWidth) / static_cast<float>(m_requestedWidth);
    m_scaleY = static_cast<float>(m_areaHeight) / static_cast<float>(m_requestedHeight);
}

bool RemoteCamera::MakeSurface() {
    ComputeViewRects();
    // The old surface goes before the new one is asked for, and m_surface takes the result even
    // when it is null, so it does not keep pointing at the released one.
    theDisplayEngine().ReleaseSurface(m_surface);
    m_surface = theDisplayEngine().CreateSurface(m_viewWidth, m_viewHeight, false);
    return m_surface != nullptr;
}

void RemoteCamera::UpdateBounds(const IntRect* area) {
    if (!area)
        return;
    m_bounds = *area;
    m_areaWidth = area->right - area->left;
    m_areaHeight = area->bottom - area->top;
}

void RemoteCamera::MoveArea(int x, int y) {
    const IntRect area(x, y, x + m_areaWidth, y + m_areaHeight);
    UpdateBounds(&area);
}

// Kept apart from m_bounds, in the coordinates of the main camera's screen rectangle. Draw cuts
// this rectangle in place, so a call here is what brings back its full size.
void RemoteCamera::SetScreenPosition(int x, int y) { m_screenArea = IntRect(x, y, x + m_areaWidth, y + m_areaHeight); }

void RemoteCamera::Zoom(int pixels, int x, int y) {
    if (x == -1 || y == -1)
        GetViewCentre(x, y);
    else
        CentreOn(x, y, panJump);
    const IntRect& display = theDisplayEngine().GetDisplayRect();
    // In 64 bits: the step comes from a script and may be any integer.
    const long long width = static_cast<long long>(m_requestedWidth) + pixels;
    const long long height = static_cast<long long>(m_requestedHeight) + pixels;
    // Both sides must stay above zero and below the display's, or the whole step is dropped. From
    // 200 x 100 a step of -50 gives 150 x 50, while -100 would leave no height and changes neither
    // side.
    if (width > 0 && height > 0 && width < display.right - display.left && height < display.bottom - display.top) {
        m_requestedWidth = static_cast<int>(width);
        m_requestedHeight = static_cast<int>(height);
    }
    ComputeScales();
    // Without a surface the camera only scrolls and tracks until a later
    // zoom makes one.
    MakeSurface();
    CentreOn(x, y, panJump);
}

void RemoteCamera::TrackAgent(const AgentHandle& agent, int xPercent, int yPercent, int style, int) {
    Camera::TrackAgent(agent, xPercent, yPercent, style, 0);
}

void RemoteCamera::Refresh() { Render(true, true); }

bool RemoteCamera::UpdateTracking() {
    if (!m_trackedAgent.IsValid())
        return false;
    if (m_trackStyle == trackFlexible && !m_trackInRect)
        return false;
    int cx = 0, cy = 0;
    if (IsTrackedAgentInRect(cx, cy))
        return false;
    int x = 0, y = 0, id = -1, ownId = -1;
    GetTrackedCentre(x, y);
    CameraMapLink& map = theCameraMapLink();
    if (!map.GetMetaRoomIDAt(x, y, id))
        return false;
    if (map.GetMetaRoomIDAt(m_position.x, m_position.y, ownId) && ownId == id) {
        MoveBy(-cx, -cy);
        return true;
    }
    // Under trackHard the camera follows into the agent's metaroom whichever it is; the other
    // styles stay put when that metaroom is m_trackMetaRoom.
    if (m_trackStyle != trackHard && id == m_trackMetaRoom)
        return false;
    // The camera follows on its own; the world's metaroom stays.
    IntRect location;
    std::string background;
    if (!map.GetMetaRoomLocation(id, location))
        return false;
    map.GetCurrentBackground(id, background);
    ChangeMetaRoom(background, AreaOf(location), x, y, 0, false);
    return true;
}

void RemoteCamera::DrawMirrored() { Render(true, true); }

void RemoteCamera::Draw() {
    if (!ScrollStep())
        UpdateTracking();
    CheckTrackingAfterMove();
    if (!m_surface)
        return;
    Render(true, true);
    // An archive may give an area or scale that shows nothing.
    if (!(m_scaleX > 0.0f) || !(m_scaleY > 0.0f))
        return;

    // Sides of the area outside the main view are cut back to it, and the
    // same side of the source by the kept length over the scale.
    const IntRect& main = theMainCamera().GetScreenRect();
    const IntRect& view = m_viewArea;
    IntRect& dest = m_screenArea;
    IntRect source = view;
    if (dest.top < main.top) {
        // Take a view 100 high shown at scale 2 in an area from -50 to 150, with the main view
        // starting at 0. The 150 rows kept are 75 of the view, so source.top lands 25 below
        // view.top.
        dest.top = main.top;
        source.top = view.bottom - ToViewLength(dest.bottom - main.top, m_scaleY);
    }
    if (dest.left < main.left) {
        dest.left = main.left;
        source.left = view.right - ToViewLength(dest.right - main.left, m_scaleX);
    }
    if (dest.right > main.right) {
        dest.right = main.right;
        source.right = view.left + ToViewLength(main.right - dest.left, m_scaleX);
    }
    if (dest.bottom > main.bottom) {
        dest.bottom = main.bottom;
        source.bottom = view.top + ToViewLength(main.bottom - dest.top, m_scaleY);
    }
    // The surface starts at (0, 0), so the view's corner is taken off: rows 325 to 400 of a view
    // starting at 300 become 25 to 100.
    source =
        IntRect(source.left - view.left, source.top - view.top, source.right - view.left, source.bottom - view.top);
    theDisplayEngine().BlitToBackBuffer(dest, *m_surface, source, false);
}

bool RemoteCamera::Write(OmbrelianArchive& archive) const {
    Camera::Write(archive);
    archive.WriteInt32(static_cast<std::int32_t>(m_areaWidth));
    archive.WriteInt32(static_cast<std::int32_t>(m_areaHeight));
    archive.WriteIntRect(m_screenArea);
    archive.WriteInt32(static_cast<std::int32_t>(m_plane));
    archive.WriteInt32(m_scaleX);
    archive.WriteInt32(m_scaleY);
    return true;
}

// An archive that is too old is refused before anything is read from it. The reads must keep the
// order of the writes in Write.
bool RemoteCamera::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Camera::Read(archive))
        return false;
    std::int32_t width = 0, height = 0, plane = 0;
    archive.ReadInt32(width);
    archive.ReadInt32(height);
    archive.ReadIntRect(m_screenArea);
    archive.ReadInt32(plane);
    archive.ReadInt32(m_scaleX);
    archive.ReadInt32(m_scaleY);
    m_areaWidth = width;
    m_areaHeight = height;
    m_plane = plane;
    m_drawList.SetRemote(true);
    if (!MakeSurface())
        throw NoSurface(kReadSite);
    return true;
}
