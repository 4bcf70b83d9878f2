#pragma once
// Text parts: text laid out in lines and pages over the part's canvas and
// drawn with a bitmap font. UIFixedText shows what scripts set; UIText is a
// one-page entry field that takes the keyboard focus.
#include <string>
#include <vector>

#include "agents/UIParts.h"
#include "common/KeyboardFocus.h"
#include "display/TextLayout.h"

// Margins, spacings and justification, in FRMT's order.
struct TextPartFormat {
    static constexpr int kRight = 1;
    static constexpr int kCentre = 2;
    static constexpr int kHorizontalMask = 3;
    static constexpr int kBottom = 4;
    static constexpr int kMiddle = 8;
    static constexpr int kVerticalMask = 12;

    int leftMargin = 8;
    int topMargin = 8;
    int rightMargin = 8;
    int bottomMargin = 8;
    int lineSpacing = 0;
    // Stored and saved; the layout does not use it.
    int characterSpacing = 0;
    int justification = 0;
};

class UITextBase : public UIClonedPart {
public:
    using Line = TextLine;
    using Page = TextPage;

    UITextBase();
    UITextBase(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
               int relativePlane, const std::string& fontName);

    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    virtual void SetText(const std::string& newText) {}
    virtual std::string GetText() const { return std::string(); }

    // Lays the text out again first.
    int GetPageCount();
    int GetPage() const { return currentPage; }
    // Ignored outside 0 .. page count - 1.
    void SetPage(int page);
    void SetFormat(const TextPartFormat& newFormat) { format = newFormat; }
    const TextPartFormat& GetFormat() const { return format; }

    void WrapText();
    void DrawPage();

    const std::vector<Line>& GetLines() const { return lines; }
    const std::vector<Page>& GetPages() const { return pages; }

protected:
    int Font() const;
    // Width and height of the text in the part's font.
    void Measure(const std::string& piece, int& width, int& height) const;

    std::string text;
    std::string fontName;
    TextPartFormat format;
    std::vector<Line> lines;
    std::vector<Page> pages;
    int currentPage = 0;
};

class UIFixedText : public UITextBase {
public:
    UIFixedText();
    UIFixedText(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
                int relativePlane, const std::string& fontName);

    const char* GetClassName() const override { return "UIFixedText"; }

    // Text in double quotes goes to the phrase responder first.
    void SetText(const std::string& newText) override;
    std::string GetText() const override { return text; }
};

class UIText : public UITextBase, public KeyboardFocus {
public:
    // Cursor poses, looping.
    static constexpr int kCursorPoses = 12;

    UIText();
    UIText(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition, int relativePlane,
           int messageId, const std::string& fontName);
    ~UIText() override;

    const char* GetClassName() const override { return "UIText"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void SetBasePosition(const Vector2D& ownerPosition) override;
    void Tick() override;
    void SetCameraShyness(bool shy) override;
    // A click inside the part's image (right and bottom edges outside)
    // takes the keyboard focus.
    void HandleUI(const AgentMessage& message) override;
    void SetText(const std::string& newText) override;
    std::string GetText() const override { return text; }

    bool TakeCharacter(int character) override;
    bool LoseFocus() override;
    void GainFocus() override;

    void CreateCursor();
    void PlaceCursor();
    EntityImage* GetCursor() const { return cursor; }
    int GetMessageId() const { return messageId; }

private:
    void DeleteCursor();

    EntityImage* cursor = nullptr;
    int messageId = 0;
};
