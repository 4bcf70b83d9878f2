/*
 * Draws a progress bar by filling rectangles on an SDL window's surface. Create makes the window
 * hidden, ties it to its owner, shows it and paints it once. After that SetProgress and SetText
 * each record their change and end in Redraw, which paints the whole picture again from the stored
 * position and range.
 */
#include "platform/ProgressWindow.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Window.h"

namespace platform {

namespace {

constexpr Uint8 kFace[3] = {212, 208, 200};
constexpr Uint8 kFrame[3] = {128, 128, 128};
constexpr Uint8 kTrough[3] = {255, 255, 255};

void Fill(SDL_Surface* surface, int left, int top, int width, int height, Uint8 r, Uint8 g, Uint8 b) {
    const SDL_Rect rect{left, top, width, height};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, r, g, b));
}

}  // namespace

struct ProgressWindow::Impl {
    SDL_Window* window = nullptr;
    std::string caption;
    // SetProgress keeps this within 0 to range, so the fill cannot run past the trough.
    int position = 0;
    int range = 0;
};

std::unique_ptr<ProgressWindow> ProgressWindow::Create(HWND owner, const std::string& caption) {
    if (!StartWindowSystem())
        return nullptr;
    SDL_Window* ownerWindow = owner ? static_cast<SDL_Window*>(owner->SystemHandle()) : nullptr;
    // SDL gives a negative index on failure; the first display then serves.
    const int display = ownerWindow ? std::max(SDL_GetWindowDisplayIndex(ownerWindow), 0) : 0;
    // Made hidden, so that it first appears with its owner already set.
    SDL_Window* window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                          SDL_WINDOWPOS_CENTERED_DISPLAY(display), kProgressClientWidth,
                                          kProgressClientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    if (!window)
        return nullptr;
    std::unique_ptr<ProgressWindow> progress(new ProgressWindow());
    progress->m_impl = std::make_unique<Impl>();
    progress->m_impl->window = window;
    progress->m_impl->caption = caption;
    // The first surface may make the system's window again (with the flags a
    // renderer needs), and the new one has no owner: the owner is named
    // after it.
    SDL_GetWindowSurface(window);
    if (ownerWindow)
        SDL_SetWindowModalFor(window, ownerWindow);
    SDL_ShowWindow(window);
    progress->Redraw();
    return progress;
}

ProgressWindow::~ProgressWindow() {
    if (m_impl && m_impl->window)
        SDL_DestroyWindow(m_impl->window);
}

void ProgressWindow::SetProgress(int position, int range) {
    m_impl->range = std::max(range, 0);
    // A negative range is 0 by now, which keeps clamp's bounds in order: 7 of -3 is stored as 0 of
    // 0.
    m_impl->position = std::clamp(position, 0, m_impl->range);
    Redraw();
}

void ProgressWindow::SetText(const std::string& text) {
    // Built from the stored caption, not the present title, so texts replace one another instead
    // of piling up.
    const std::string title = text.empty() ? m_impl->caption : m_impl->caption + ": " + text;
    SDL_SetWindowTitle(m_impl->window, title.c_str());
    Redraw();
}

std::string ProgressWindow::GetTitle() const {
    const char* title = SDL_GetWindowTitle(m_impl->window);
    return title ? title : "";
}

void* ProgressWindow::SystemHandle() const { return m_impl->window; }

void ProgressWindow::Redraw() {
    // The system's own messages (a ping from the window manager, exposure)
    // are taken in; the main window's pump hands on none of this window's.
    SDL_PumpEvents();
    // Fetched at every redraw, as SDL may invalidate an earlier surface when the window changes.
    SDL_Surface* surface = SDL_GetWindowSurface(m_impl->window);
    if (!surface)
        return;
    Fill(surface, 0, 0, surface->w, surface->h, kFace[0], kFace[1], kFace[2]);
    // Painted whole; the trough, one pixel smaller on each side, leaves its edge as the frame.
    Fill(surface, kProgressBarLeft, kProgressBarTop, kProgressBarWidth, kProgressBarHeight, kFrame[0], kFrame[1],
         kFrame[2]);
    const int innerWidth = kProgressBarWidth - 2;
    const int innerHeight = kProgressBarHeight - 2;
    Fill(surface, kProgressBarLeft + 1, kProgressBarTop + 1, innerWidth, innerHeight, kTrough[0], kTrough[1],
         kTrough[2]);
    if (m_impl->range > 0) {
        // Multiplied before dividing, in long long because 410 times a position above some 5.2
        // million overflows an int. 1 of 3 gives 136 pixels.
        const int filled = static_cast<int>(static_cast<long long>(innerWidth) * m_impl->position / m_impl->range);
        Fill(surface, kProgressBarLeft + 1, kProgressBarTop + 1, filled, innerHeight,
             (kProgressFillColour >> 16) & 0xFF, (kProgressFillColour >> 8) & 0xFF, kProgressFillColour & 0xFF);
    }
    SDL_UpdateWindowSurface(m_impl->window);
}

}  // namespace platform
