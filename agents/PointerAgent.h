#pragma once
// The mouse pointer, also called the hand: a simple agent on the topmost
// plane that follows the mouse, or the hand of the creature holding it, and
// turns the user's clicks into messages to the agents under its hotspot:
// activation and the other click actions, picking up and dropping, and
// wiring ports together. One per world, held in thePointer().
#include <cstdint>
#include <string>

#include "agents/SimpleAgent.h"

class InputPort;
class OutputPort;
class Port;

class PointerAgent : public SimpleAgent {
public:
    // The plane the pointer is made on: above everything.
    static constexpr int kPointerPlane = 2147483647;
    // Mouse-mode bits: the right button acts as the primary button; the
    // left button acts as the secondary button.
    static constexpr uint8_t kRightIsPrimary = 1;
    static constexpr uint8_t kLeftIsSecondary = 2;

    // For the class registry: Read restores the rest.
    PointerAgent();
    PointerAgent(int family, int genus, int species, int uniqueIdentifier, const FilePath& spriteFile, int imageCount,
                 int firstImage);
    ~PointerAgent() override;

    const char* GetClassName() const override { return "PointerAgent"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void Kill() override;
    // The image's plane minus 100; -1 without an image.
    int GetPlaneForCarriedAgent() override;
    void Tint(const uint16_t* table, int part) override;
    // To the mouse, or staying on the hand holder's hand; what it carries
    // follows.
    void UpdateFloatingPosition() override;
    void Update() override;
    // The pointer is never picked up or dropped by a message.
    void HandlePickup(const AgentMessage& message) override {}
    void HandleDrop(const AgentMessage& message) override {}

    void StartHoldingHands(const AgentHandle& creature);
    void StopHoldingHands();
    AgentHandle GetHandHolder() const { return m_handHolder; }
    bool IsHoldingHands() const { return m_holdingHands; }

    void SetMouseBehaviour(uint8_t mode) { m_mouseMode = mode; }
    uint8_t GetMouseBehaviour() const { return m_mouseMode; }
    void EnableDefaultBehaviour(bool on) { m_defaultBehaviour = on; }
    bool IsDefaultBehaviourEnabled() const { return m_defaultBehaviour; }
    // Renames the hand, and the word for it of every creature that used the
    // old name.
    void SetHandName(const std::string& name);
    const std::string& GetHandName() const { return m_handName; }
    // "engine_pointerCanCarryObjectsBetweenMetaRooms".
    void SetMayCarryBetweenMetaRooms(bool may) { m_mayCarry = may; }

    // The main camera moves to another metaroom: unless the pointer may
    // carry between metarooms, what it carries is dropped, forced.
    void DropCarriedAgent();

    const Vector2D& GetHotspot() const { return m_hotspot; }
    void SetHotspot(const Vector2D& offset) { m_hotspot = offset; }
    // The hotspot in world coordinates.
    Vector2D GetHotspotPosition() const;

    // Port editing state.
    bool IsEditing() const { return m_editing; }
    InputPort* GetChosenInput() const { return m_chosenInput; }
    OutputPort* GetChosenOutput() const { return m_chosenOutput; }

    // A port is about to be freed or to lose its owner: every pointer whose
    // edit holds it cancels the edit first (script 113), so that no pointer
    // keeps a freed port.
    static void ForgetPort(const Port* port);

private:
    // The values of the constructors' shared fields.
    void InitialisePointerFields();
    // The mouse position in world coordinates.
    Vector2D GetMouseWorldPosition() const;
    void FollowHandHolder();
    // The rubber band while editing; false when the edit was cancelled and
    // the update ends.
    bool UpdateRubberBand();
    // Script 117 when the action under the pointer changes.
    void ReportAction();
    void HandleMouseInput();
    // Each answers whether the handling of this tick's events stops.
    bool HandleSecondaryPress(const Vector2D& hotspot);
    bool HandlePrimaryPress(const Vector2D& hotspot);
    void EditPort(Port& port, const AgentHandle& agent);
    void ClearEdit();
    // The edit ends (script 113).
    void CancelEdit();
    void RunPointerScript(int event);
    AgentHandle GetAgentUnderHotspot(const Vector2D& hotspot);
    AgentHandle GetCreatureUnderHotspot(const Vector2D& hotspot);
    bool HoldsPort(const Port* port) const;
    // The category of the pointer's classifier.
    int GetCategory() const;

    Vector2D m_hotspot;
    bool m_editing = false;
    uint8_t m_mouseMode = 0;
    InputPort* m_chosenInput = nullptr;
    OutputPort* m_chosenOutput = nullptr;
    Port* m_linePort = nullptr;
    AgentHandle m_editAgent;
    bool m_holdingHands = false;
    AgentHandle m_handHolder;
    bool m_defaultBehaviour = true;
    bool m_mayCarry = false;
    int16_t m_lastAction = 0;
    std::string m_handName;
};

// The pointer of the current world; null until a world makes one.
AgentHandle& thePointer();
