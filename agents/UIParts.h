#pragma once
// Parts that react to the mouse (message 92, UI Mouse Down): buttons, and
// the parts that draw into a private copy of their sprite (graphs here,
// text in UITextParts.h).
#include <cstdint>
#include <vector>

#include "agentvalues/AgentHandle.h"
#include "agents/CompoundPart.h"

class ClonedEntityImage;

class UIPart : public CompoundPart {
public:
    UIPart();
    UIPart(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
           int relativePlane);

    // The pointer clicks with its hotspot (true); any other sender with its
    // top-left corner (false).
    static bool GetSenderPoint(const AgentHandle& sender, Vector2D& point);
};

class UIButton : public UIPart {
public:
    UIButton();
    UIButton(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
             int relativePlane, const std::vector<uint8_t>& hoverAnimation, int messageId, int option);
    ~UIButton() override;

    const char* GetClassName() const override { return "UIButton"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Animates, then plays or ends the hover animation as the pointer
    // comes and goes.
    void Tick() override;
    bool SetAnimation(const uint8_t* frames, int count) override;
    // A click (message 92, first parameter integer 0) over the button posts
    // its message to the agent with the part number in _P1_.
    void HandleUI(const AgentMessage& message) override;

    bool IsPointOver(const Vector2D& point) const;
    int GetMessageId() const { return messageId; }
    bool IsHovering() const { return hovering != 0; }

private:
    int messageId = 0;
    bool pixelPerfectHit = false;
    std::vector<uint8_t> savedAnimation;
    std::vector<uint8_t> hoverAnimation;
    int hovering = 0;
};

// A part whose canvas, a private copy of the first image, lies over its
// own image at the same position and plane.
class UIClonedPart : public UIPart {
public:
    UIClonedPart();
    UIClonedPart(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
                 int relativePlane);
    ~UIClonedPart() override;

    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void SetBasePosition(const Vector2D& ownerPosition) override;
    void ChangeBasePlane(int basePlane) override;
    void SetCameraShyness(bool shy) override;
    void Tint(const uint16_t* table) override;

    ClonedEntityImage* GetCanvas() const { return canvas; }

protected:
    ClonedEntityImage* canvas = nullptr;
};

class UIGraph : public UIClonedPart {
public:
    struct Line {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        float minimum = 0.0f;
        float maximum = 0.0f;
        std::vector<float> values;
        int nextIndex = 0;
        bool wrapped = false;
    };

    UIGraph();
    UIGraph(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
            int relativePlane, int valuesPerLine);

    const char* GetClassName() const override { return "UIGraph"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // The new line's index.
    int AddLine(int red, int green, int blue, float minimum, float maximum);
    // A value on the last line redraws the graph.
    void AddValue(int line, float value);
    void Redraw();

    const std::vector<Line>& GetLines() const { return lines; }
    int GetValuesPerLine() const { return valuesPerLine; }

private:
    std::vector<Line> lines;
    int valuesPerLine = 0;
};
