#pragma once
// The ordinary scripted object of the world: an agent drawn with one image
// cut from one sprite file.
#include "agents/Agent.h"

class FilePath;

class SimpleAgent : public Agent {
public:
    // For the class registry: no image until the agent is read.
    SimpleAgent();
    // A cloned agent draws on a private copy of its sprites.
    SimpleAgent(int family, int genus, int species, int uniqueIdentifier, const FilePath& spriteFile, int imageCount,
                int firstImage, int plane, bool cloned);
    ~SimpleAgent() override;

    const char* GetClassName() const override { return "SimpleAgent"; }
    // The agent's fields, then the normal plane.
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn, int stippleOff,
                  int stipplePhase) final;
    // Final: the agent's update reaches the image's lines of a simple agent
    // without the calls.
    void ResetLines() final;
    // The image becomes a private copy of the whole sprite file, showing
    // the same pose, recoloured through the table.
    void Tint(const uint16_t* table, int part) override;
    void MoveTo(float x, float y) override;
    int GetPlane(int part) override;
    void SetPlane(int plane, int part) override;
    int GetNormalPlane(int part) override { return m_normalPlane; }
    void ChangePhysicalPlane(int plane) override;
    int ClickAction(int x, int y) override;
    bool SetAnimation(const uint8_t* frames, int count, int part) override;
    bool SetFrameRate(uint8_t rate, int part) override;
    bool IsAnimationOver(int part) override;
    bool SetPose(int pose, int part) override;
    int GetPose(int part) override;
    bool SetBaseImage(int base, int part) override;
    int GetBaseImage(int part) override;
    void Update() override;

private:
    // Makes the image at the agent's rounded position (steps 3 and 4 of
    // construction).
    void CreateImage(const FilePath& spriteFile, int imageCount, int firstImage, int plane, bool cloned);
    // Width and height from the image's current size.
    void TakeSizeFromImage();

    int m_normalPlane = 0;
    // The last position given to the image, as float bits, and where it put
    // the image (0.0f rounds to 0): a move to the same place finds the image
    // there and leaves it, without rounding again.
    uint32_t m_placedXBits = 0;
    uint32_t m_placedYBits = 0;
    int m_placedX = 0;
    int m_placedY = 0;
};
