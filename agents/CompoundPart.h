#pragma once
// One numbered part of a compound agent: an image placed and planed
// relative to the agent's principal part (part 0). The user-interface kinds
// derive from it.
#include <cstdint>

#include "common/PersistantObject.h"
#include "common/Vector2D.h"

class AgentMessage;
class CompoundAgent;
class EntityImage;
class FilePath;

// What a part can do; the script commands test these before acting.
enum PartKindFlags : int {
    partKindPart = 0x01,
    partKindUI = 0x02,
    partKindText = 0x04,
    partKindTextEntry = 0x08,
    partKindGraph = 0x10,
    partKindCamera = 0x20,
    partKindButton = 0x40,
};

class CompoundPart : public PersistantObject {
public:
    // Off the map until the owner places it.
    static constexpr int kUnplaced = -7654;

    // For the class registry: no image, pixel-perfect.
    CompoundPart();
    CompoundPart(const FilePath& gallery, int firstImage, const Vector2D& relativePosition, int relativePlane,
                 int imageCount);
    ~CompoundPart() override;
    CompoundPart(const CompoundPart&) = delete;
    CompoundPart& operator=(const CompoundPart&) = delete;

    const char* GetClassName() const override { return "CompoundPart"; }
    bool IsAgent() const override { return false; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    virtual void SetBasePosition(const Vector2D& ownerPosition);
    virtual void ChangeBasePlane(int basePlane);
    virtual void Tick();
    virtual void SetCameraShyness(bool shy);
    virtual bool SetAnimation(const uint8_t* frames, int count);
    virtual bool SetFrameRate(int rate);
    virtual void DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn, int stippleOff,
                          int stipplePhase);
    virtual void ResetLines();
    // The image becomes a private copy of its sprites, recoloured.
    virtual void Tint(const uint16_t* table);
    // Message 92 and its kin; only the user-interface kinds answer.
    virtual void HandleUI(const AgentMessage& message) {}

    // The part's own image only.
    void Show();
    void Hide();
    bool IsVisible(int scope) const;
    void SetMirrored(bool on);

    // Whether the part's image claims the world point (the agent's hit test).
    bool ClaimsPoint(const Vector2D& agentPosition, const Vector2D& point) const;
    // The inclusive rectangle rule over the image's size.
    bool RectangleContains(const Vector2D& agentPosition, const Vector2D& point) const;
    // False off the image's bitmap.
    bool IsOpaqueAt(int x, int y) const;

    EntityImage* GetImage() const { return image; }
    // Hands over the image (the tint swaps it).
    void SetImage(EntityImage* replacement) { image = replacement; }
    const Vector2D& GetRelativePosition() const { return relativePosition; }
    int GetRelativePlane() const { return relativePlane; }
    CompoundAgent* GetOwner() const { return owner; }
    void SetOwner(CompoundAgent* agent) { owner = agent; }
    int GetKind() const { return kind; }
    bool IsPixelPerfect() const { return pixelPerfect; }
    void SetPixelPerfect(bool on) { pixelPerfect = on; }

protected:
    bool pixelPerfect = true;
    EntityImage* image = nullptr;
    Vector2D relativePosition;
    int relativePlane = 0;
    CompoundAgent* owner = nullptr;
    int kind = partKindPart;
};
