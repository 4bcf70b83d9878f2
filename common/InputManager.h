#pragma once
// This tick's input events, the mouse position with a short history for
// velocities, key states and the keyboard focus. The window procedure fills
// the queue; the tick reads it and the message loop empties it afterwards.
#include <cstdint>
#include <vector>

#include "common/InputEvent.h"

class KeyboardFocus;

class InputManager {
public:
    void AddKeyDown(int virtualKey);
    void AddKeyUp(int virtualKey);
    void AddTranslatedChar(int character);
    // These three also set the mouse position.
    void AddMouseMove(int x, int y);
    void AddMouseDown(int x, int y, int button);
    void AddMouseUp(int x, int y, int button);
    // The mouse position is not changed.
    void AddMouseWheel(int x, int y, int delta);

    int GetEventCount() const { return static_cast<int>(m_events.size()); }
    // The queued record; index must lie in 0 .. GetEventCount() - 1.
    InputEvent& GetEvent(int index) { return m_events.at(static_cast<std::size_t>(index)); }
    int GetEventTypes() const { return m_eventTypes; }

    int GetMouseX() const { return m_mouseX; }
    int GetMouseY() const { return m_mouseY; }
    // The mean movement per tick over the last three ticks.
    float GetMouseVelocityX() const;
    float GetMouseVelocityY() const;

    // Held, and the main window in front with nobody holding the mouse.
    bool IsKeyDown(int virtualKey) const;

    // Ends a tick: the history moves on and the queue empties.
    void FlushEventBuffer();
    // Moves the system cursor to a client point and takes it as the position.
    void SetMousePosition(int x, int y);

    KeyboardFocus* GetKeyboardFocus() const { return m_focus; }
    void SetKeyboardFocus(KeyboardFocus* focus, bool notifyOld);

private:
    void Add(std::int32_t type, int value1, int value2, int value3);

    std::vector<InputEvent> m_events;
    int m_eventTypes = 0;
    int m_mouseX = 0;
    int m_mouseY = 0;
    int m_historyX[3] = {0, 0, 0};
    int m_historyY[3] = {0, 0, 0};
    int m_historyIndex = 0;
    KeyboardFocus* m_focus = nullptr;
};
