/*
 * Queues the tick's keyboard and mouse events and answers questions about mouse movement, held
 * keys and typing focus. The Add methods go through one helper, which also gathers the type bits;
 * FlushEventBuffer then closes the tick. KeyboardFocus's methods reach the same manager through
 * the application host, so focus survives saving and ends with its holder.
 */
#include "common/InputManager.h"

#include "common/AppHost.h"
#include "common/KeyboardFocus.h"
#include "common/OmbrelianArchive.h"
#include "platform/Window.h"

void InputManager::Add(std::int32_t type, int value1, int value2, int value3) {
    m_events.push_back(InputEvent{type, value1, value2, value3});
    m_eventTypes |= type;
}

void InputManager::AddKeyDown(int virtualKey) { Add(InputEvent::eventKeyDown, virtualKey, 0, 0); }

void InputManager::AddKeyUp(int virtualKey) { Add(InputEvent::eventKeyUp, virtualKey, 0, 0); }

void InputManager::AddTranslatedChar(int character) { Add(InputEvent::eventTranslatedChar, character, 0, 0); }

void InputManager::AddMouseMove(int x, int y) {
    Add(InputEvent::eventMouseMove, x, y, 0);
    m_mouseX = x;
    m_mouseY = y;
}

void InputManager::AddMouseDown(int x, int y, int button) {
    Add(InputEvent::eventMouseDown, x, y, button);
    m_mouseX = x;
    m_mouseY = y;
}

void InputManager::AddMouseUp(int x, int y, int button) {
    Add(InputEvent::eventMouseUp, x, y, button);
    m_mouseX = x;
    m_mouseY = y;
}

void InputManager::AddMouseWheel(int x, int y, int delta) { Add(InputEvent::eventMouseWheel, x, y, delta); }

float InputManager::GetMouseVelocityX() const {
    // The slot after the newest is the oldest of three: with m_historyIndex 2 it is slot 0. A move
    // from 100 there to 130 now gives 10 per tick.
    const int oldest = (m_historyIndex + 1) % 3;
    return static_cast<float>(m_mouseX - m_historyX[oldest]) * 0.33333334f;
}

float InputManager::GetMouseVelocityY() const {
    const int oldest = (m_historyIndex + 1) % 3;
    return static_cast<float>(m_mouseY - m_historyY[oldest]) * 0.33333334f;
}

bool InputManager::IsKeyDown(int virtualKey) const {
    HWND window = platform::GetMainWindow();
    if (!window || !window->IsForeground() || window->HasMouseCapture())
        return false;
    return platform::IsSystemKeyDown(virtualKey);
}

void InputManager::FlushEventBuffer() {
    // Advance first, then store: the oldest slot is overwritten and becomes the newest.
    m_historyIndex = (m_historyIndex + 1) % 3;
    m_historyX[m_historyIndex] = m_mouseX;
    m_historyY[m_historyIndex] = m_mouseY;
    m_events.clear();
    m_eventTypes = 0;
}

void InputManager::SetMousePosition(int x, int y) {
    if (HWND window = platform::GetMainWindow())
        window->WarpMouse(x, y);
    m_mouseX = x;
    m_mouseY = y;
}

void InputManager::SetKeyboardFocus(KeyboardFocus* focus, bool notifyOld) {
    KeyboardFocus* old = m_focus;
    // Set before the callbacks, so either one already sees the new holder.
    m_focus = focus;
    if (notifyOld && old)
        old->LoseFocus();
    if (focus)
        focus->GainFocus();
}

KeyboardFocus::~KeyboardFocus() {
    InputManager& input = theAppHost().GetInputManager();
    // Without this the manager would keep a dangling pointer. The old holder isn't told, since its
    // derived part is already destroyed.
    if (input.GetKeyboardFocus() == this)
        input.SetKeyboardFocus(nullptr, false);
}

void KeyboardFocus::WriteFocus(OmbrelianArchive& archive) {
    const std::int32_t holds = theAppHost().GetInputManager().GetKeyboardFocus() == this ? 1 : 0;
    archive.WriteInt32(holds);
}

void KeyboardFocus::ReadFocus(OmbrelianArchive& archive) {
    std::int32_t flag = 0;
    archive.ReadInt32(flag);
    if (flag != 0)
        theAppHost().GetInputManager().SetKeyboardFocus(this, true);
}
