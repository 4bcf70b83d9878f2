// The camera's tracking of one agent and its changes of background and
// metaroom, with their transitions.
#include <algorithm>

#include "agents/Agent.h"
#include "common/FloatConversion.h"
#include "common/DirectoryTable.h"
#include "display/Camera.h"
#include "display/CameraMapLink.h"
#include "display/DisplayEngine.h"

namespace {

constexpr int kPercent = 100;

enum Transition { transitionNone = 0, transitionFlip = 1, transitionBurst = 2 };

// One axis of the tracking rectangle: the correction that brings the
// centre onto the rectangle's edge, 0 inside. The percentage comes from a
// script and may be any integer: the sums are taken in 64 bits and the
// correction held within the coordinate limit.
int TrackCorrection(int centre, int viewStart, int viewSize, int percent) {
    const long long size = viewSize;
    // The margin left on each side: a view of 800 at 50 percent gives (800 - 400) / 2 = 200, so
    // the centre may lie from 200 to 600 past the view's start. Above 100 percent the margin turns
    // negative and the rectangle outgrows the view.
    const long long margin = (size - size * percent / kPercent) / 2;
    const long long low = viewStart + margin;
    long long high = viewStart + size - margin;
    // A negative percentage crosses the edges: -50 on a view of 800 gives low 600 and high 200.
    // The rectangle then shrinks to one pixel at low.
    if (high < low)
        high = low + 1;
    // Edge minus centre: a centre at 700 with high 600 gives -100. Callers negate it, and the view
    // moves by +100.
    long long correction = 0;
    if (centre < low)
        correction = low - centre;
    else if (centre > high)
        correction = high - centre;
    constexpr long long kLimit = float_conversion::kCoordinateLimit;
    return static_cast<int>(std::clamp(correction, -kLimit, kLimit));
}

}  // namespace

bool Camera::GetTrackedCentre(int& x, int& y) {
    if (!m_trackedAgent.IsValid())
        return false;
    const Agent& agent = m_trackedAgent.GetAgent();
    x = float_conversion::Truncate(agent.position.x + agent.width / 2.0f);
    y = float_conversion::Truncate(agent.position.y + agent.height / 2.0f);
    return true;
}

// Without a valid agent it answers true with zero corrections, so that callers have nothing to
// correct.
bool Camera::IsTrackedAgentInRect(int& cx, int& cy) {
    cx = cy = 0;
    int x = 0, y = 0;
    if (!GetTrackedCentre(x, y))
        return true;
    cx = TrackCorrection(x, m_position.x, m_viewArea.right - m_viewArea.left, m_trackXPercent);
    cy = TrackCorrection(y, m_position.y, m_viewArea.bottom - m_viewArea.top, m_trackYPercent);
    return cx == 0 && cy == 0;
}

// The former agent's mark is cleared first, while its handle is still held. Tracking starts as not
// in the rectangle, so the flexible style waits until CheckTrackingAfterMove has seen the agent
// inside.
void Camera::TrackAgent(const AgentHandle& agent, int xPercent, int yPercent, int style, int transition) {
    StopTracking();
    m_trackedAgent = agent;
    m_trackXPercent = xPercent;
    m_trackYPercent = yPercent;
    m_trackStyle = style;
    m_trackTransition = transition;
    m_trackInRect = false;
    m_trackSavedPosition = m_position;
    if (m_trackedAgent.IsValid() && m_trackedAgent.IsCreature())
        theCameraMapLink().SetCameraTracking(m_trackedAgent.GetAgent(), true);
    RecordTrackMetaRoom();
}

void Camera::StopTracking() {
    if (m_trackedAgent.IsValid() && m_trackedAgent.IsCreature())
        theCameraMapLink().SetCameraTracking(m_trackedAgent.GetAgent(), false);
    m_trackedAgent = AgentHandle();
}

// Needs the tracked agent already set. When its centre lies in no metaroom, the recorded id is
// left as it was.
void Camera::RecordTrackMetaRoom() {
    int x = 0, y = 0, id = -1;
    if (GetTrackedCentre(x, y) && theCameraMapLink().GetMetaRoomIDAt(x, y, id))
        m_trackMetaRoom = id;
}

// Brings the view back to an agent that has left the rectangle, by moving within the current
// metaroom or by changing to the agent's. True means that a move or a change was asked for.
bool Camera::UpdateTracking() {
    if (!m_trackedAgent.IsValid())
        return false;
    // The user moved the view away: tracking waits until the agent is seen
    // inside the rectangle again.
    if (m_trackStyle == trackFlexible && !(m_trackInRect && m_position == m_trackSavedPosition))
        return false;
    int cx = 0, cy = 0;
    if (IsTrackedAgentInRect(cx, cy))
        return false;
    int x = 0, y = 0, id = -1;
    GetTrackedCentre(x, y);
    CameraMapLink& map = theCameraMapLink();
    if (!map.GetMetaRoomIDAt(x, y, id))
        return false;
    if (id == map.GetCurrentMetaRoom()) {
        MoveBy(-cx, -cy);
        return true;
    }
    // Only the hard style follows into the metaroom recorded when tracking began. If that was 3
    // and the view is now in 5, an agent returning to 3 is not followed by the other styles.
    if (m_trackStyle != trackHard && id == m_trackMetaRoom)
        return false;
    // The pointer lets go while the old metaroom is still current.
    map.DropCarriedAgent();
    map.SetMetaRoom(id, m_trackTransition, x, y, true);
    return true;
}

// Settles what a move of the view means for each style: brittle gives up once the agent is
// outside, hard pulls the view back, and the others pause until a later check finds the agent
// inside.
void Camera::CheckTrackingAfterMove() {
    if (!m_trackedAgent.IsValid())
        return;
    int cx = 0, cy = 0;
    if (IsTrackedAgentInRect(cx, cy)) {
        m_trackInRect = true;
    } else if (m_trackStyle == trackBrittle) {
        StopTracking();
    } else if (m_trackStyle == trackHard) {
        MoveBy(-cx, -cy);
    } else {
        m_trackInRect = false;
    }
    // Taken last, so that it includes the hard style's own correction. UpdateTracking compares it
    // with the position to notice a view moved since.
    m_trackSavedPosition = m_position;
}

// Loads into the spare background, which the swap puts in slot 0, while the one shown waits in
// slot 1. The pending flag is also left set on failure; the callers clear it.
bool Camera::LoadNewBackground(const std::string& background, const IntRect& area, int x, int y, bool centred) {
    m_transitionPending = true;
    const FilePath path(background + ".blk", BACKGROUNDS_DIR);
    std::swap(m_backgrounds[0], m_backgrounds[1]);
    if (!m_backgrounds[0]->LoadArea(path, area, this)) {
        // The old background and view stay.
        std::swap(m_backgrounds[0], m_backgrounds[1]);
        return false;
    }
    // A position from a script may be any integer: held within the
    // coordinate limit, so that centring on it stays in range.
    x = float_conversion::Clamp(x);
    y = float_conversion::Clamp(y);
    // The point 0, 0 stands for the area's top left corner, and centring does not apply to it.
    // Otherwise x 1000 on a screen 800 wide becomes 600 when centred.
    if (x == 0 && y == 0) {
        x = area.left;
        y = area.top;
    } else if (centred) {
        x -= m_screenRect.right / 2;
        y -= m_screenRect.bottom / 2;
    }
    ClampPosition(x, y);
    m_position = IntPoint(x, y);
    m_backgrounds[0]->SetViewPosition(m_position);
    m_viewChanged = true;
    ComputeViewRects();
    return true;
}

// The transition argument is ignored. The render also follows a failed load, and then shows the
// old background.
void Camera::ChangeMetaRoom(const std::string& background, const IntRect& area, int x, int y, int, bool centred) {
    LoadNewBackground(background, area, x, y, centred);
    m_transitionPending = false;
    Render(true, true);
}

void Camera::ChangeBackground(const std::string& background, int transition) {
    const Background& current = *m_backgrounds[0];
    IntPoint origin;
    current.GetOrigin(origin);
    // Worked out before the load swaps the backgrounds, so that the new picture covers the same
    // world rectangle as the old.
    const IntRect area(origin.x, origin.y, origin.x + current.GetPixelWidth(), origin.y + current.GetPixelHeight());
    LoadNewBackground(background, area, m_position.x, m_position.y, false);
    ApplyTransition(transition);
}

void Camera::ApplyTransition(int transition) {
    DisplayEngine& display = theDisplayEngine();
    if (transition == transitionFlip || transition == transitionBurst) {
        // The new view is rendered before the effect runs, with the pending flag still set.
        // Without an effect the flag is cleared before rendering.
        Render(true, true);
        if (transition == transitionFlip)
            display.FlipTransition();
        else
            display.BurstTransition();
        m_transitionPending = false;
        return;
    }
    m_transitionPending = false;
    Render(true, m_noFlip);
}
