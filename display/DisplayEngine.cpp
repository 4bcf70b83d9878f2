#include "display/DisplayEngine.h"

#include <algorithm>

#include "common/Registry.h"
#include "platform/Window.h"

DisplayEngine::DisplayEngine() = default;

DisplayEngine::~DisplayEngine() = default;

DisplayEngine& theDisplayEngine() {
    static DisplayEngine engine;
    return engine;
}

bool DisplayEngine::Start(HWND window, bool fullScreen) {
    m_window = window;
    m_fullScreen = fullScreen;
    if (!platform::SystemWindow::IsWindow(window)) return false;
    m_width = 800;
    m_height = 600;
    m_buffer.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    window->SetClientSize(m_width, m_height);
    window->SetFullScreen(fullScreen);
    window->Show();
    RememberWindowRect();
    m_running = true;
    m_started = true;
    ClearBuffers();
    CheckPixelFormat();
    FlipScreen();
    return true;
}

void DisplayEngine::ShutDown() {
    // An engine that never started has no placement of its own to keep (and
    // must not overwrite that of another engine of the same game).
    if (!m_started) return;
    m_started = false;
    Registry& registry = theRegistry();
    const std::string key = registry.GetGameKeyPath();
    if (platform::SystemWindow::IsWindow(m_window) && !m_fullScreen) RememberWindowRect();
    registry.SetDword(key, "WindowLeft", static_cast<std::uint32_t>(m_windowRect.left), HKEY_CURRENT_USER);
    registry.SetDword(key, "WindowRight", static_cast<std::uint32_t>(m_windowRect.right), HKEY_CURRENT_USER);
    registry.SetDword(key, "WindowTop", static_cast<std::uint32_t>(m_windowRect.top), HKEY_CURRENT_USER);
    registry.SetDword(key, "WindowBottom", static_cast<std::uint32_t>(m_windowRect.bottom), HKEY_CURRENT_USER);
    registry.SetBool(key, "FullScreen", m_fullScreen, HKEY_CURRENT_USER);
    m_running = false;
    m_buffer.clear();
    m_window = nullptr;
}

void DisplayEngine::RememberWindowRect() {
    if (!platform::SystemWindow::IsWindow(m_window) || m_fullScreen) return;
    int left = 0, top = 0, right = 0, bottom = 0;
    m_window->GetWindowRect(left, top, right, bottom);
    m_windowRect = IntRect(std::max(left, 0), std::max(top, 0), right, bottom);
}

void DisplayEngine::FlipScreen() {
    if (!m_running || m_buffer.empty() || !platform::SystemWindow::IsWindow(m_window)) return;
    m_window->Present(m_buffer.data(), m_width, m_height, m_width * 2, true);
}

void DisplayEngine::ClearBuffers() { std::fill(m_buffer.begin(), m_buffer.end(), std::uint16_t{0}); }

bool DisplayEngine::ToggleFullScreen() {
    if (!platform::SystemWindow::IsWindow(m_window)) return false;
    if (!m_fullScreen) RememberWindowRect();
    m_fullScreen = !m_fullScreen;
    m_window->SetFullScreen(m_fullScreen);
    FlipScreen();
    return true;
}

void DisplayEngine::SuspendFullScreen() {
    if (!m_fullScreen || m_suspended || !platform::SystemWindow::IsWindow(m_window)) return;
    m_suspended = true;
    m_window->SetFullScreen(false);
}

void DisplayEngine::ResumeFullScreen() {
    if (!m_suspended) return;
    m_suspended = false;
    if (platform::SystemWindow::IsWindow(m_window)) m_window->SetFullScreen(true);
}

void DisplayEngine::OnWindowResized() { RememberWindowRect(); }

void DisplayEngine::OnWindowMoved() { RememberWindowRect(); }

void DisplayEngine::MoveWindow(const IntRect& rect) {
    if (m_fullScreen || !platform::SystemWindow::IsWindow(m_window)) return;
    m_window->MoveTo(rect.left, rect.top);
    RememberWindowRect();
}

bool DisplayEngine::ChangeDisplayMode(int, int, bool) { return false; }

void DisplayEngine::ClientToScreen(int& x, int& y) {
    if (platform::SystemWindow::IsWindow(m_window)) m_window->ClientToScreen(x, y);
}

void DisplayEngine::StartProgressBar(int steps) {
    m_progressActive = true;
    m_progressSteps = steps;
    m_progressDone = 0;
}

void DisplayEngine::AdvanceProgressBar() {
    if (m_progressActive && m_progressDone < m_progressSteps) ++m_progressDone;
}

void DisplayEngine::EndProgressBar() { m_progressActive = false; }
