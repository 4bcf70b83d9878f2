#pragma once
// An agent drawn as a set of numbered parts. Part 0, the principal part,
// comes with the agent; scripts add, select and destroy the others. The
// agent's position and plane are part 0's; moving, showing, tinting and
// hit-testing are spread over the parts.
#include <vector>

#include "agents/Agent.h"

class CompoundPart;

class CompoundAgent : public Agent {
public:
    // For the class registry: no parts until the agent is read.
    CompoundAgent();
    CompoundAgent(int family, int genus, int species, int uniqueIdentifier, const FilePath& gallery, int imageCount,
                  int firstImage, int plane);
    // Deletes the parts a kill left (an agent discarded unkilled).
    ~CompoundAgent() override;

    const char* GetClassName() const override { return "CompoundAgent"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void SetCameraShyness(bool shy) override;
    void DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn, int stippleOff,
                  int stipplePhase) override;
    void ResetLines() override;
    void Kill() override;
    void MoveTo(float x, float y) override;
    bool IsVisible(int scope) override;
    void Hide() override;
    void Show() override;
    bool HitTest(const Vector2D& point) override;
    EntityImage* GetPrincipalImage() override;
    int GetPlane(int part) override;
    void Tint(const uint16_t* table, int part) override;
    void SetPlane(int plane, int part) override;
    int GetNormalPlane(int part) override { return normalPlane; }
    void ChangePhysicalPlane(int plane) override;
    int ClickAction(int x, int y) override;
    bool SetAnimation(const uint8_t* frames, int count, int part) override;
    bool SetFrameRate(uint8_t rate, int part) override;
    bool IsAnimationOver(int part) override;
    bool SetPose(int pose, int part) override;
    int GetPose(int part) override;
    bool SetBaseImage(int base, int part) override;
    int GetBaseImage(int part) override;
    bool ValidatePart(int part) override;
    void Update() override;
    void ChangeGallery(const FilePath& file, int firstImage, int part) override;
    void SetTransparencyAwareness(bool on, int part) override;
    // The agent's script for the message, then every user-interface part.
    void HandleUI(const AgentMessage& message) override;

    virtual void ChangePartPlane(int plane, int part);
    virtual void SetPartsMirrored(bool on);

    // False, the part left with the caller, when the number is taken.
    bool AddPart(int number, CompoundPart* part);
    // Parts above 0 only; the vector is trimmed to its last part.
    void DestroyPart(int number);
    // Unchecked: ValidatePart first.
    CompoundPart* GetPart(int number) const { return parts[static_cast<size_t>(number)]; }
    int GetPartNumber(const CompoundPart* part) const;
    size_t GetPartSlotCount() const { return parts.size(); }

protected:
    // Width and height from part 0's image.
    void TakeSizeFromPrincipal();
    void DeleteAllParts();

    std::vector<CompoundPart*> parts;
    int normalPlane = 0;
};
