// One frame of a camera, drawn by the processor into the draw buffer (or a
// remote view's surface), and its presentation.
#include <algorithm>
#include <cstring>

#include "display/Background.h"
#include "display/CameraDrawList.h"
#include "display/CircularSqueeze.h"
#include "display/DisplayEngine.h"
#include "display/DisplayGeometry.h"
#include "display/FastDrawingObject.h"

using display::kTileRowBytes;

void DisplayEngine::DrawFrame(Background* background, CameraDrawList* drawList, int fullRedraw, bool noFlip,
                              platform::Surface* target) {
    if (!m_running)
        return;
    for (FastDrawingObject* object : m_shownObjects)
        object->PreDraw();

    const DrawingTarget kept = m_target;
    if (!target) {
        if (!LockBackBuffer()) {
            UnlockBackBuffer();
            RestoreAllSurfaces();
            return;
        }
        m_target.clip = m_displayRect;
    } else {
        // A remote view is drawn while the main frame is being drawn: the
        // draw buffer stays locked and its target comes back afterwards.
        std::uint16_t* pixels = target->Lock();
        if (!pixels)
            return;
        m_target.pixels = pixels;
        m_target.pitch = target->GetPitch();
        m_target.tileRowStep = target->GetPitch() * 2 - kTileRowBytes;
        m_target.clip = IntRect(0, 0, target->GetWidth(), target->GetHeight());
    }

    if (background && drawList)
        background->Draw(fullRedraw != 0, drawList->GetPreviousDirtyCells());
    if (drawList)
        drawList->Draw();

    if (!target) {
        UnlockBackBuffer();
    } else {
        target->Unlock();
        m_target = kept;
    }

    for (FastDrawingObject* object : m_shownObjects)
        object->PostDraw(drawList);
    if (!noFlip)
        FlipScreen();
}

int DisplayEngine::NextCircularSqueeze() const {
    return m_circularView ? std::min(m_circularSqueeze + display::kSqueezeStep, display::kFullSqueeze)
                          : std::max(m_circularSqueeze - display::kSqueezeStep, 0);
}

// The draw buffer keeps the plain frame (later frames repair it cell by
// cell); only the copy shown is squeezed.
void DisplayEngine::SqueezePresentedFrame(platform::Surface& shown) {
    m_circularSqueeze = NextCircularSqueeze();
    if (m_circularSqueeze > 0)
        display::SqueezeTowardsCircle(shown.GetPixels(), std::min(m_displayRect.right, shown.GetWidth()),
                                      std::min(m_displayRect.bottom, shown.GetHeight()), shown.GetPitch(),
                                      m_circularSqueeze, m_squeezeRow);
}

bool DisplayEngine::IsFrameStillShown() const {
    return m_running && m_primary && m_drawBuffer && m_drawBuffer->GetChangeStamp() == m_shownStamp &&
           !m_drawBuffer->IsLocked() && m_device.GetPresentCount() == m_shownPresentCount &&
           m_device.IsLastFrameShown() && NextCircularSqueeze() == m_circularSqueeze;
}

bool DisplayEngine::IsSameFrameStillShown() const {
    // The shown surface holds the last frame as it was copied, unless the
    // squeeze changed it or something was drawn onto the screen since.
    if (m_drawBuffer->IsLocked() || m_circularSqueeze != 0 || NextCircularSqueeze() != 0 ||
        m_primary->GetChangeStamp() != m_shownPrimaryStamp || m_primary->GetFormat() != m_drawBuffer->GetFormat() ||
        m_device.GetPresentCount() != m_shownPresentCount || !m_device.IsLastFrameShown())
        return false;
    const platform::Surface& drawn = *m_drawBuffer;
    const platform::Surface& shown = *m_primary;
    const int width = std::min({m_displayRect.right, drawn.GetWidth(), shown.GetWidth()});
    const int height = std::min({m_displayRect.bottom, drawn.GetHeight(), shown.GetHeight()});
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint16_t);
    for (int y = 0; y < height; ++y) {
        const std::uint16_t* a = drawn.GetPixels() + static_cast<std::size_t>(y) * drawn.GetPitch();
        const std::uint16_t* b = shown.GetPixels() + static_cast<std::size_t>(y) * shown.GetPitch();
        if (std::memcmp(a, b, rowBytes) != 0)
            return false;
    }
    return true;
}

void DisplayEngine::FlipScreen() {
    if (!m_running || !m_primary || !m_drawBuffer)
        return;
    // The paused ticker asks for the last frame again and again: one the
    // window still shows costs neither a copy nor an upload.
    if (IsFrameStillShown())
        return;
    // Nor does a frame drawn again as it was (a paused world, a still
    // scene): comparing costs far less than uploading and presenting.
    if (IsSameFrameStillShown()) {
        m_shownStamp = m_drawBuffer->GetChangeStamp();
        return;
    }
    const platform::SurfaceRect whole{0, 0, m_displayRect.right, m_displayRect.bottom};
    if (m_fullScreen && m_back) {
        // The finished frame goes to the back buffer, which then becomes the
        // shown one.
        if (!m_back->Blit(whole, *m_drawBuffer, whole, false)) {
            RestoreAllSurfaces();
            return;
        }
        SqueezePresentedFrame(*m_back);
        m_primary.swap(m_back);
    } else if (!m_primary->Blit(whole, *m_drawBuffer, whole, false)) {
        m_primary->Restore();
        return;
    } else {
        SqueezePresentedFrame(*m_primary);
    }
    if (!m_device.Present(*m_primary))
        return;
    m_shownStamp = m_drawBuffer->GetChangeStamp();
    m_shownPresentCount = m_device.GetPresentCount();
    m_shownPrimaryStamp = m_primary->GetChangeStamp();
}
