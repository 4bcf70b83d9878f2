#pragma once
// The one object that takes typed characters: the editable text part of a
// compound agent implements it and takes the focus through the application's
// InputManager.
class OmbrelianArchive;

class KeyboardFocus {
public:
    // Edits with the character; true when it was used.
    virtual bool TakeCharacter(int character) { return false; }
    virtual bool LoseFocus() { return false; }
    virtual void GainFocus() {}
    // Gives up the focus when this object holds it.
    virtual ~KeyboardFocus();

    // int32 1 when this object holds the focus, else 0.
    void WriteFocus(OmbrelianArchive& archive);
    // A flag other than 0 makes this object the holder (the old one is told).
    void ReadFocus(OmbrelianArchive& archive);
};
