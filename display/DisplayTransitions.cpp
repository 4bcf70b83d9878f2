// The two background transitions, drawn straight onto the primary surface
// over the old picture while the new frame waits in the draw buffer, and the
// engine's own galleries they use.
#include <algorithm>

#include "common/DirectoryTable.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "common/Random.h"
#include "display/Bitmap.h"
#include "display/DisplayEngine.h"
#include "display/Gallery.h"
#include "display/NormalGallery.h"
#include "display/SharedGallery.h"

namespace {

// The burst shows one of pictures 1 to 8; picture 0 is not used.
constexpr int kBurstPictures = 8;
constexpr int kBurstFirstPicture = 1;
// Pixels added on each side at a step, so a burst grows by 40 in width and in height.
constexpr int kBurstGrowth = 20;
// Pixels left out along each edge of the picture in the closing blits.
constexpr int kBurstMargin = 80;
constexpr int kBurstFinalBlits = 5;

}  // namespace

// The font gallery comes from the shared gallery, while the transition gallery belongs to the
// engine alone. A missing transition file is no error: the function returns and BurstTransition
// finds no gallery.
void DisplayEngine::LoadEngineGalleries() {
    m_fontGallery = theSharedGallery().CreateGallery(FilePath("Chars.s16", IMAGES_DIR));
    const FilePath transitions("trans.s16", IMAGES_DIR);
    if (!FileExists(transitions.GetFullPath()))
        return;
    auto* gallery = new NormalGallery(transitions);
    // Too few pictures for a burst: none is kept, and bursts do nothing.
    if (!gallery->IsValid() || gallery->GetCount() < kBurstFirstPicture + kBurstPictures) {
        delete gallery;
        return;
    }
    m_transitionGallery = gallery;
    m_transitionFullScreen = m_fullScreen;
    // Picture 0 is never shown by a burst, but it sets the size of the surface that later bursts
    // fill.
    CopyBitmapToSurface(*gallery->GetBitmap(0), m_transitionSurface);
}

// Each gallery goes back the way it came: the shared one is released, the engine's own is deleted.
void DisplayEngine::ReleaseEngineGalleries() {
    if (m_fontGallery)
        theSharedGallery().ReleaseGallery(m_fontGallery);
    m_fontGallery = nullptr;
    m_transitionSurface.reset();
    delete m_transitionGallery;
    m_transitionGallery = nullptr;
}

// Makes the surface at the bitmap's size only when there is none. An existing one is refilled, and
// the smaller width and height of the two limit the copy.
bool DisplayEngine::CopyBitmapToSurface(const Bitmap& bitmap, std::unique_ptr<platform::Surface>& surface) {
    const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
    if (!surface)
        surface = CreateSurface(width, height, true);
    if (!surface)
        return false;
    std::uint16_t* pixels = surface->Lock();
    if (!pixels)
        return false;
    const std::uint16_t* source = bitmap.GetPixels();
    const int rows = std::min(height, surface->GetHeight()), columns = std::min(width, surface->GetWidth());
    // Source rows follow one another without gaps, while surface rows lie a pitch apart, so each
    // row is copied by itself. A bitmap without pixels leaves the surface's contents alone and
    // still counts as success.
    for (int y = 0; source && y < rows; ++y)
        std::copy(source + static_cast<std::size_t>(y) * width, source + static_cast<std::size_t>(y) * width + columns,
                  pixels + static_cast<std::size_t>(y) * surface->GetPitch());
    surface->Unlock();
    return true;
}

// Returns false only when a blit failed. A missing surface skips the transition and returns true.
bool DisplayEngine::FlipTransition() {
    if (!m_primary || !m_drawBuffer)
        return true;
    const int left = m_displayRect.left, top = m_displayRect.top;
    const int right = m_displayRect.right, bottom = m_displayRect.bottom;
    std::unique_ptr<platform::Surface> first = CreateSurface(1, bottom - top, false);
    std::unique_ptr<platform::Surface> second = CreateSurface(1, bottom - top, false);
    if (!first || !second)
        return true;
    const IntRect column(0, 0, 1, bottom - top);
    bool ok = true;
    // A failed blit is remembered and the columns restored, but the sweep goes on to its end.
    auto blit = [&](const IntRect& dest, const platform::Surface& source, const IntRect& sourceRect) {
        if (!BlitToScreen(dest, source, sourceRect, false)) {
            first->Restore();
            second->Restore();
            ok = false;
        }
    };
    // For a display from 0 to 800 the centre is 400: a runs from 0 to 399 while b runs from 799
    // down to 400. The second loop takes over at a = 400 and b = 399 and carries on outwards, so
    // the new frame covers every column. With an odd width both start it on the middle column.
    const int centre = (left + right) / 2;
    int a = left, b = right - 1;
    // Closing to black from both sides.
    for (; a < centre; ++a, --b) {
        blit(IntRect(a, top, a + 1, bottom), *first, column);
        blit(IntRect(b, top, b + 1, bottom), *second, column);
        m_device.Present(*m_primary);
    }
    // Opening on the new frame from the centre.
    for (; a < right; ++a, --b) {
        blit(IntRect(a, top, a + 1, bottom), *m_drawBuffer, IntRect(a, top, a + 1, bottom));
        blit(IntRect(b, top, b + 1, bottom), *m_drawBuffer, IntRect(b, top, b + 1, bottom));
        m_device.Present(*m_primary);
    }
    return ok;
}

void DisplayEngine::BurstTransition() {
    if (!m_transitionGallery || !m_primary)
        return;
    // The offset moves the draw past picture 0.
    const int picture = kBurstFirstPicture + static_cast<int>(RandomDraw(kBurstPictures));
    const Bitmap& bitmap = *m_transitionGallery->GetBitmap(picture);
    // A surface made before a switch between window and full screen is dropped, and
    // CopyBitmapToSurface makes a new one for the present mode.
    if (m_fullScreen != m_transitionFullScreen) {
        m_transitionSurface.reset();
        m_transitionFullScreen = m_fullScreen;
    }
    // The surface keeps the size it was made at; a picture of another size
    // is copied as far as it fits.
    if (!CopyBitmapToSurface(bitmap, m_transitionSurface))
        return;
    const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
    const IntRect whole(0, 0, width, height);
    const int displayWidth = m_displayRect.right - m_displayRect.left;
    const int displayHeight = m_displayRect.bottom - m_displayRect.top;
    // Centres the picture: one of 200 by 160 on an 800 by 600 display starts at 300, 220.
    IntRect rect(m_displayRect.left + (displayWidth - width) / 2, m_displayRect.top + (displayHeight - height) / 2, 0,
                 0);
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    BlitToScreen(rect, *m_transitionSurface, whole, true);
    m_device.Present(*m_primary);
    // That picture needs 15 steps to become 800 wide. Its height reaches 600 after 11 and then
    // stays, while the width goes on growing.
    while (rect.right - rect.left < m_displayRect.right) {
        BlitToScreen(rect, *m_transitionSurface, whole, true);
        if (rect.bottom - rect.top < m_displayRect.bottom) {
            rect.top -= kBurstGrowth;
            rect.bottom += kBurstGrowth;
        }
        rect.left -= kBurstGrowth;
        rect.right += kBurstGrowth;
        m_device.Present(*m_primary);
    }
    // Leaves an area only if the picture is more than 160 pixels wide and high. One of 640 by 480
    // gives 80, 80 to 560, 400, which then fills the whole display.
    const IntRect inner(kBurstMargin, kBurstMargin, width - kBurstMargin, height - kBurstMargin);
    for (int i = 0; i < kBurstFinalBlits; ++i) {
        BlitToScreen(m_displayRect, *m_transitionSurface, inner, true);
        m_device.Present(*m_primary);
    }
}
