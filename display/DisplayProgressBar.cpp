// The progress bar of a world being loaded or saved, drawn straight onto
// the screen outside frames.
#include <algorithm>

#include "display/Bitmap.h"
#include "display/DisplayEngine.h"

// The bitmap is kept by pointer and not owned, so it must live until EndProgressBar.
bool DisplayEngine::SetProgressBarBitmap(Bitmap* bitmap) {
    if (!bitmap)
        return false;
    m_progressBitmap = bitmap;
    // CopyBitmapToSurface fills a surface that already exists at its old size, so the old one goes
    // first and the new one fits this bitmap.
    m_progressSurface.reset();
    return CopyBitmapToSurface(*bitmap, m_progressSurface);
}

bool DisplayEngine::DrawBitmapOnScreen(Bitmap* bitmap) {
    if (!bitmap)
        return false;
    std::unique_ptr<platform::Surface> surface;
    if (!CopyBitmapToSurface(*bitmap, surface))
        return false;
    if (m_primary)
        m_primary->Restore();
    const IntPoint& at = bitmap->GetPosition();
    const bool shown = BlitToScreen(IntRect(at.x, at.y, at.x + bitmap->GetWidth(), at.y + bitmap->GetHeight()),
                                    *surface, IntRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()), true);
    if (shown && m_primary)
        m_device.Present(*m_primary);
    return shown;
}

void DisplayEngine::StartProgressBar(int total) {
    if (!m_progressBitmap || !m_running)
        return;
    m_progressDone = 0;
    m_progressTotal = total;
    m_progressActive = true;
    // No real width equals -1, so the first step always counts as a change.
    m_progressWidthShown = -1;
}

void DisplayEngine::AdvanceProgressBar() {
    if (!m_progressBitmap || !m_progressSurface)
        return;
    ++m_progressDone;
    // A bar of no steps shows nothing (rather than dividing by zero).
    if (m_progressTotal <= 0)
        return;
    const int barWidth = m_progressBitmap->GetWidth(), barHeight = m_progressBitmap->GetHeight();
    // With a bar 200 pixels wide and 50 steps, the third step gives 12. The product is formed as a
    // double, so large counts cannot overflow an int, and the clamp below holds extra steps at the
    // full width.
    int width = static_cast<int>(static_cast<double>(m_progressDone) * barWidth / m_progressTotal);
    width = std::clamp(width, 0, barWidth);
    // Many steps can share one width: 1000 steps on 200 pixels change it about every fifth step,
    // and the others cost no drawing.
    if (width == m_progressWidthShown)
        return;
    m_progressWidthShown = width;
    if (!m_primary)
        return;
    m_primary->Restore();
    const IntPoint& at = m_progressBitmap->GetPosition();
    if (width > 0 && BlitToScreen(IntRect(at.x, at.y, at.x + width, at.y + barHeight), *m_progressSurface,
                                  IntRect(0, 0, width, barHeight), true))
        m_device.Present(*m_primary);
}

void DisplayEngine::EndProgressBar() {
    // Without the bitmap, StartProgressBar and AdvanceProgressBar do nothing until
    // SetProgressBarBitmap is called again.
    m_progressBitmap = nullptr;
    m_progressActive = false;
}
