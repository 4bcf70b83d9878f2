// The camera's scrolling: the smooth scroll towards a target, keys and the
// screen edge with their acceleration, and middle-button dragging and the
// wheel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "common/AppHost.h"
#include "common/FloatConversion.h"
#include "common/InputManager.h"
#include "display/Camera.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "platform/Window.h"

namespace {

// Smooth scrolling moves in whole steps of this many pixels.
constexpr int kScrollGrain = 4;
// The step grows and shrinks by this much per tick; a remaining distance of
// this or less is covered in one step.
constexpr int kScrollAcceleration = 8;
// The pointer within this many pixels of an edge scrolls the view.
constexpr int kEdgeMargin = 2;

constexpr int kEdgeScrollBit = 1;
constexpr int kKeyScrollBit = 2;
constexpr int kDragScrollBit = 4;
constexpr int kWheelScrollBit = 8;

// A distance of the smooth scroll held within the coordinate limit, so that
// the sums below stay exact whatever a saved world held.
int ScrollDistance(std::int64_t distance) {
    constexpr std::int64_t kLimit = float_conversion::kCoordinateLimit;
    return static_cast<int>(std::clamp(distance, -kLimit, kLimit));
}

// One axis of the smooth scroll: the new step.
int StepAxis(int remaining, int step, int done) {
    const std::int64_t wideStep = step, wideDone = done;
    if (remaining == 0)
        return 0;
    if (std::abs(std::int64_t{remaining}) <= kScrollAcceleration)
        return remaining;
    if (remaining > 0) {
        if (wideDone + wideStep + kScrollAcceleration < remaining)
            return ScrollDistance(wideStep + kScrollAcceleration);
        return ScrollDistance(std::max<std::int64_t>(wideStep - kScrollAcceleration, kScrollGrain));
    }
    if (wideDone + wideStep - kScrollAcceleration > remaining)
        return ScrollDistance(wideStep - kScrollAcceleration);
    return ScrollDistance(std::min<std::int64_t>(wideStep + kScrollAcceleration, -kScrollGrain));
}

// The mouse stays with the main window while the middle button drags.
void CaptureMouse(bool on) {
    if (HWND window = platform::GetMainWindow())
        window->SetMouseCapture(on);
}

}  // namespace

void Camera::ScrollTo(int x, int y) {
    ClampPosition(x, y);
    // Truncated toward zero to whole steps; a scroll under way keeps its
    // speed.
    m_scrollRemaining = IntPoint(ScrollDistance((std::int64_t{x} - m_position.x) / kScrollGrain * kScrollGrain),
                                 ScrollDistance((std::int64_t{y} - m_position.y) / kScrollGrain * kScrollGrain));
}

bool Camera::ScrollStep() {
    if (m_scrollRemaining.x == 0 && m_scrollRemaining.y == 0) {
        m_scrollStep = m_scrollDone = IntPoint();
        return false;
    }
    m_scrollStep.x = StepAxis(m_scrollRemaining.x, m_scrollStep.x, m_scrollDone.x);
    m_scrollStep.y = StepAxis(m_scrollRemaining.y, m_scrollStep.y, m_scrollDone.y);
    MoveBy(m_scrollStep.x, m_scrollStep.y);
    m_scrollDone = IntPoint(ScrollDistance(std::int64_t{m_scrollDone.x} + m_scrollStep.x),
                            ScrollDistance(std::int64_t{m_scrollDone.y} + m_scrollStep.y));
    m_scrollRemaining = IntPoint(ScrollDistance(std::int64_t{m_scrollRemaining.x} - m_scrollStep.x),
                                 ScrollDistance(std::int64_t{m_scrollRemaining.y} - m_scrollStep.y));
    return true;
}

bool Camera::IsKeyDown(int key) { return theAppHost().GetInputManager().IsKeyDown(key); }

int Camera::KeyScrollAxis(int direction, int& index, int& speed, int& rememberedDirection) {
    const AppHost& app = theAppHost();
    const std::vector<std::uint8_t>& accelerate = app.scrollSteps1;
    const std::vector<std::uint8_t>& decelerate = app.scrollSteps2;
    if (direction != 0) {
        index = std::min(index + 1, static_cast<int>(accelerate.size()));
        // An empty string gives speed 0.
        speed = index > 0 ? accelerate[static_cast<std::size_t>(index - 1)] : 0;
        rememberedDirection = direction;
        return speed * direction;
    }
    if (index > 0) {
        index = std::min(index, static_cast<int>(decelerate.size()));
        speed = index > 0 ? decelerate[static_cast<std::size_t>(index - 1)] : 0;
        if (index > 0)
            --index;
        return speed * rememberedDirection;
    }
    return 0;
}

bool Camera::KeyScroll() {
    if (!m_pointerImage)
        return false;
    const int mask = theAppHost().scrollMask;
    int directionX = 0, directionY = 0;
    if (theDisplayEngine().IsFullScreen() && (mask & kEdgeScrollBit)) {
        const int x = m_pointerImage->GetX(), y = m_pointerImage->GetY();
        if (x <= m_position.x + kEdgeMargin)
            directionX = -1;
        if (x >= m_position.x + m_screenRect.right - kEdgeMargin)
            directionX = 1;
        if (y <= m_position.y + kEdgeMargin)
            directionY = -1;
        if (y >= m_position.y + m_screenRect.bottom - kEdgeMargin)
            directionY = 1;
    }
    if ((mask & kKeyScrollBit) && !IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU)) {
        if (IsKeyDown(VK_LEFT))
            directionX = -1;
        else if (IsKeyDown(VK_RIGHT))
            directionX = 1;
        if (IsKeyDown(VK_UP))
            directionY = -1;
        else if (IsKeyDown(VK_DOWN))
            directionY = 1;
    }
    const int dx = KeyScrollAxis(directionX, m_keyScrollIndexX, m_keyScrollSpeedX, m_keyScrollDirectionX);
    const int dy = KeyScrollAxis(directionY, m_keyScrollIndexY, m_keyScrollSpeedY, m_keyScrollDirectionY);
    if (dx == 0 && dy == 0)
        return false;
    MoveBy(dx, dy);
    return true;
}

bool Camera::DragScroll() {
    InputManager& input = theAppHost().GetInputManager();
    const int mask = theAppHost().scrollMask;
    int dx = 0, dy = 0;
    for (int i = 0; i < input.GetEventCount(); ++i) {
        const InputEvent& event = input.GetEvent(i);
        if (event.type == InputEvent::eventMouseDown && event.value3 == InputEvent::buttonMiddle &&
            (mask & kDragScrollBit)) {
            m_dragging = true;
            m_dragLastX = event.value1;
            m_dragLastY = event.value2;
            CaptureMouse(true);
        } else if (event.type == InputEvent::eventMouseUp && event.value3 == InputEvent::buttonMiddle) {
            m_dragging = false;
            CaptureMouse(false);
        } else if (m_dragging && event.type == InputEvent::eventMouseMove) {
            // The world follows the mouse.
            dx += m_dragLastX - event.value1;
            dy += m_dragLastY - event.value2;
            m_dragLastX = event.value1;
            m_dragLastY = event.value2;
        }
        if (event.type == InputEvent::eventMouseWheel && (mask & kWheelScrollBit))
            dy -= event.value3;
    }
    if (dx != 0 || dy != 0) {
        MoveBy(dx, dy);
        return true;
    }
    return m_dragging;
}
