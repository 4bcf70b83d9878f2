/*
 * Lays out and draws text on a part's canvas, both for text set by the program and for text typed
 * by the user. The shared state is the text, the format, the lines and pages computed from them,
 * and the current page. WrapText rebuilds lines and pages from scratch, and the methods that use
 * the layout call it first, so a changed text or format needs no other notice. DrawPage clears the
 * canvas and draws one page. The typed variant adds keyboard focus and a cursor image, which
 * exists from gaining focus to losing it and is placed again after each change of text.
 */
#include "agents/UITextParts.h"

#include <algorithm>
#include <iterator>

#include "agents/AgentMessage.h"
#include "agents/CompoundAgent.h"
#include "agents/MessageNumbers.h"
#include "agents/PartArchive.h"
#include "agents/PhraseResponder.h"
#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "common/FloatConversion.h"
#include "common/OmbrelianArchive.h"
#include "display/ClonedEntityImage.h"
#include "display/ClonedSpriteDrawable.h"
#include "display/EntityImage.h"
#include "display/TextLayout.h"
#include "world/World.h"

namespace {
PersistantObject* MakeFixedText() { return new UIFixedText; }
PersistantObject* MakeText() { return new UIText; }
const int fixedTextRegistration = ClassRegistry::Register("UIFixedText", MakeFixedText);
const int textRegistration = ClassRegistry::Register("UIText", MakeText);

constexpr int kTextKind = partKindPart | partKindUI | partKindText;
// A text entry part carries all the bits of a text part and one more, so a test for the text bit
// matches both.
constexpr int kTextEntryKind = kTextKind | partKindTextEntry;
// Read refuses larger counts before they can size a buffer or drive a loop.
constexpr int32_t kMostTextBytes = 1 << 20;
constexpr int32_t kMostLayoutEntries = 1 << 20;

// Typed codes with a meaning of their own.
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 255;
// Glyphs this short are not characters of the font.
constexpr int kShortestGlyph = 4;

int RoundedInText(float value) { return float_conversion::Round(value); }

bool IsTextIntegerZero(const SKIVVar& value) {
    return value.GetType() == SKIVVar::typeInteger && value.GetInteger() == 0;
}

// The length comes first and no terminator is used, so a text may hold any byte, zero included. On
// a bad length the string is left unchanged.
bool ReadText(OmbrelianArchive& archive, std::string& text) {
    int32_t length = 0;
    archive.ReadInt32(length);
    if (length < 0 || length > kMostTextBytes)
        return false;
    std::vector<unsigned char> bytes;
    archive.ReadBytes(bytes, static_cast<size_t>(length));
    text.assign(bytes.begin(), bytes.end());
    return true;
}

void WriteText(OmbrelianArchive& archive, const std::string& text) {
    archive.WriteInt32(static_cast<int32_t>(text.size()));
    if (!text.empty())
        archive.WriteBytes(text.data(), text.size());
}
}  // namespace

// --- UITextBase ------------------------------------------------------------

UITextBase::UITextBase() { kind = kTextKind; }

UITextBase::UITextBase(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
                       int relativePlane, const std::string& fontName)
    : UIClonedPart(gallery, firstImage, imageCount, relativePosition, relativePlane), fontName(fontName) {
    kind = kTextKind;
}

bool UITextBase::Write(OmbrelianArchive& archive) const {
    if (!UIClonedPart::Write(archive))
        return false;
    for (int value : {format.leftMargin, format.topMargin, format.rightMargin, format.bottomMargin, format.lineSpacing,
                      format.characterSpacing, format.justification})
        archive.WriteInt32(static_cast<int32_t>(value));
    WriteText(archive, text);
    WriteText(archive, fontName);
    archive.WriteInt32(static_cast<int32_t>(lines.size()));
    for (const Line& line : lines) {
        archive.WriteInt32(static_cast<int32_t>(line.start));
        archive.WriteInt32(static_cast<int32_t>(line.end));
        archive.WriteInt32(static_cast<int32_t>(line.y));
    }
    archive.WriteInt32(static_cast<int32_t>(pages.size()));
    for (const Page& page : pages) {
        archive.WriteInt32(static_cast<int32_t>(page.firstLine));
        archive.WriteInt32(static_cast<int32_t>(page.endLine));
    }
    archive.WriteInt32(static_cast<int32_t>(currentPage));
    return true;
}

// Follows the order of Write. The stored lines and pages are not checked against the text, but
// DrawPage and PlaceCursor lay the text out again before they use them.
bool UITextBase::Read(OmbrelianArchive& archive) {
    if (!UIClonedPart::Read(archive))
        return false;
    int32_t value = 0;
    for (int* field : {&format.leftMargin, &format.topMargin, &format.rightMargin, &format.bottomMargin,
                       &format.lineSpacing, &format.characterSpacing, &format.justification}) {
        archive.ReadInt32(value);
        *field = value;
    }
    if (!ReadText(archive, text) || !ReadText(archive, fontName))
        return false;
    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0 || count > kMostLayoutEntries)
        return false;
    lines.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t start = 0, end = 0, y = 0;
        archive.ReadInt32(start);
        archive.ReadInt32(end);
        archive.ReadInt32(y);
        lines.push_back(Line{start, end, y});
    }
    archive.ReadInt32(count);
    if (count < 0 || count > kMostLayoutEntries)
        return false;
    pages.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t first = 0, end = 0;
        archive.ReadInt32(first);
        archive.ReadInt32(end);
        pages.push_back(Page{first, end});
    }
    archive.ReadInt32(value);
    // The page shown must be one of the pages (page 0 of a part never laid out).
    if (value < 0 || (value > 0 && static_cast<size_t>(value) >= pages.size()))
        return false;
    currentPage = value;
    return true;
}

// The font is looked up by name at each use. The name is what the file stores, not the number.
int UITextBase::Font() const { return ClonedEntityImage::LoadFont(fontName); }

// Without a canvas both results are 0, so callers need no check of their own.
void UITextBase::Measure(const std::string& piece, int& width, int& height) const {
    width = height = 0;
    if (canvas)
        canvas->MeasureText(piece, Font(), width, height);
}

// The height of a space stands for the height of every line. With a canvas of 100 by 60, margins
// of 5, a height of 10 and a line spacing of 2, the width is 90, the page limit 45 and the step
// 12; a line that starts at 45 ends at 55, just at the bottom margin.
void UITextBase::WrapText() {
    if (!canvas)
        return;
    int spaceWidth = 0;
    int h = 0;
    Measure(" ", spaceWidth, h);
    TextFrame frame;
    frame.width = canvas->GetWidth() - format.rightMargin - format.leftMargin;
    frame.top = format.topMargin;
    frame.pageLimit = canvas->GetHeight() - format.bottomMargin - h;
    frame.lineStep = format.lineSpacing + h;
    // Each character counts the width of its glyph alone, as measured; with
    // no font (or no copy to draw into) every width is 0.
    static const int kNoWidths[256] = {};
    const int* widths = canvas->GetClonedDrawable() ? ClonedSpriteDrawable::GetGlyphWidths(Font()) : nullptr;
    LayOutText(text, widths ? widths : kNoWidths, frame, lines, pages);
}

// Wraps first, so the count fits the present text and format.
int UITextBase::GetPageCount() {
    WrapText();
    return static_cast<int>(pages.size());
}

// A page outside the fresh layout is ignored, and the page on show stays.
void UITextBase::SetPage(int page) {
    WrapText();
    if (page < 0 || static_cast<size_t>(page) >= pages.size())
        return;
    currentPage = page;
    DrawPage();
}

void UITextBase::DrawPage() {
    if (!canvas)
        return;
    canvas->ClearBitmap();
    WrapText();
    const int font = Font();
    // A format change may leave fewer pages than the one shown.
    if (static_cast<size_t>(currentPage) >= pages.size())
        currentPage = static_cast<int>(pages.size()) - 1;
    if (currentPage < 0)
        currentPage = 0;
    // Indexing here relies on the layout having at least one page, also for empty text, which is
    // what the constructors below draw.
    const Page& page = pages[static_cast<size_t>(currentPage)];
    int spaceWidth = 0;
    int h = 0;
    Measure(" ", spaceWidth, h);
    const int w = canvas->GetWidth();
    const int height = canvas->GetHeight();
    int offset = 0;
    const int vertical = format.justification & TextPartFormat::kVerticalMask;
    if (vertical == TextPartFormat::kBottom || vertical == TextPartFormat::kMiddle) {
        // Spare is the height left over between the margins. With height 60, margins of 5 and two
        // lines of height 10 it is 30, so bottom alignment moves the lines down by 30 and middle
        // by 15.
        const int spare = height - format.bottomMargin - format.topMargin - (page.endLine - page.firstLine) * h;
        offset = vertical == TextPartFormat::kBottom ? spare : spare / 2;
    }
    const int horizontal = format.justification & TextPartFormat::kHorizontalMask;
    for (int k = page.firstLine; k < page.endLine; ++k) {
        const Line& line = lines[static_cast<size_t>(k)];
        const std::string piece =
            text.substr(static_cast<size_t>(line.start), static_cast<size_t>(line.end - line.start));
        int lineWidth = 0, ignored = 0;
        Measure(piece, lineWidth, ignored);
        int x = format.leftMargin;
        if (horizontal == TextPartFormat::kRight)
            x = w - format.rightMargin - lineWidth - 1;
        else if (horizontal == TextPartFormat::kCentre)
            x = (format.leftMargin - format.rightMargin + w) / 2 - lineWidth / 2;
        canvas->DrawText(x, line.y + offset, piece, font);
    }
}

// --- UIFixedText -----------------------------------------------------------

UIFixedText::UIFixedText() = default;

UIFixedText::UIFixedText(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
                         int relativePlane, const std::string& fontName)
    : UITextBase(gallery, firstImage, imageCount, relativePosition, relativePlane, fontName) {
    text.clear();
    // Drawing the empty text clears the canvas, which starts out as a copy of the gallery's first
    // image.
    DrawPage();
}

void UIFixedText::SetText(const std::string& newText) {
    text = newText;
    // Runs on the stored text before the layout, so what is drawn is the text as it stands after
    // this call.
    PhraseResponder::Respond(text);
    // The old page number belonged to the old text.
    currentPage = 0;
    DrawPage();
}

// --- UIText ----------------------------------------------------------------

UIText::UIText() { kind = kTextEntryKind; }

UIText::UIText(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
               int relativePlane, int messageId, const std::string& fontName)
    : UITextBase(gallery, firstImage, imageCount, relativePosition, relativePlane, fontName), messageId(messageId) {
    kind = kTextEntryKind;
    text.clear();
    DrawPage();
}

// The input manager holds a plain pointer to the part with the focus. It must be cleared here, or
// later keys would go to a deleted object.
UIText::~UIText() {
    DeleteCursor();
    InputManager& input = theAppHost().GetInputManager();
    if (input.GetKeyboardFocus() == this)
        input.SetKeyboardFocus(nullptr, false);
}

bool UIText::Write(OmbrelianArchive& archive) const {
    if (!UITextBase::Write(archive))
        return false;
    archive.WriteInt32(static_cast<int32_t>(messageId));
    archive.WriteObject(cursor);
    // WriteFocus comes last, as ReadFocus does in Read. The cast is there because Write itself is
    // const.
    const_cast<UIText*>(this)->WriteFocus(archive);
    return true;
}

bool UIText::Read(OmbrelianArchive& archive) {
    if (!UITextBase::Read(archive))
        return false;
    int32_t value = 0;
    archive.ReadInt32(value);
    messageId = value;
    // The old cursor goes first, since the pointer is about to be overwritten and the object would
    // leak.
    DeleteCursor();
    if (!ReadOwnedObject(archive, cursor))
        return false;
    ReadFocus(archive);
    return true;
}

// Clearing the pointer makes a second call harmless and tells Tick, PlaceCursor and
// SetCameraShyness that there is no cursor.
void UIText::DeleteCursor() {
    delete cursor;
    cursor = nullptr;
}

void UIText::SetBasePosition(const Vector2D& ownerPosition) {
    UIClonedPart::SetBasePosition(ownerPosition);
    WrapText();
    // The cursor has a position of its own, computed from the canvas, so it has to follow each
    // move of the part.
    PlaceCursor();
}

void UIText::Tick() {
    // The cursor is not the part's own image, so its animation is advanced here.
    if (cursor)
        cursor->Animate();
    UITextBase::Tick();
}

void UIText::SetCameraShyness(bool shy) {
    UIClonedPart::SetCameraShyness(shy);
    if (cursor)
        cursor->SetCameraShyness(shy);
}

// Takes the keyboard focus on a click inside the image. The far edges are outside: a width of 40
// accepts 0 to 39. A click elsewhere changes nothing here.
void UIText::HandleUI(const AgentMessage& message) {
    AgentHandle sender = message.from;
    if (message.message != messageUIMouseDown || !IsTextIntegerZero(message.p1) || !sender.IsValid() || !image)
        return;
    Vector2D point;
    GetSenderPoint(sender, point);
    const int x = RoundedInText(point.x) - image->GetX();
    const int y = RoundedInText(point.y) - image->GetY();
    if (0 <= x && x < image->GetWidth() && 0 <= y && y < image->GetHeight())
        theAppHost().GetInputManager().SetKeyboardFocus(this, true);
}

// Puts the new text on show from page 0. PlaceCursor does nothing when the part has no cursor.
void UIText::SetText(const std::string& newText) {
    text = newText;
    currentPage = 0;
    DrawPage();
    PlaceCursor();
}

// Returns true when the character was used. A refused one leaves the text as it was.
bool UIText::TakeCharacter(int character) {
    if (character >= kFirstPrintable && character <= kLastPrintable) {
        const std::string typed(1, static_cast<char>(character));
        int w = 0, h = 0;
        Measure(typed, w, h);
        // This also refuses all typing when there is no canvas, because Measure then gives a
        // height of 0.
        if (h <= kShortestGlyph)
            return false;
        const std::string before = text;
        text += typed;
        WrapText();
        // Typed text must fit on one page. The character is added and laid out as a trial; if a
        // second page appears, the old text and its layout are put back and nothing is redrawn.
        if (pages.size() > 1) {
            text = before;
            WrapText();
            return false;
        }
        DrawPage();
        PlaceCursor();
        return true;
    }
    if (character == kBackspace) {
        if (text.empty())
            return false;
        text.pop_back();
        DrawPage();
        PlaceCursor();
        return true;
    }
    if (character == kTab || character == kReturn) {
        // Tab and return add nothing to the text; they send the part's message. With a message
        // number of 0 there is nothing to send and the key is refused.
        if (messageId == 0)
            return false;
        if (World* world = theAppHost().GetWorld(); world && owner) {
            AgentHandle agent(*owner);
            // The agent that owns the part is both sender and receiver.
            world->WriteMessage(agent, agent, messageId, SKIVVar(), SKIVVar(), 0);
        }
        DrawPage();
        PlaceCursor();
        return true;
    }
    return false;
}

bool UIText::LoseFocus() {
    DrawPage();
    DeleteCursor();
    return true;
}

void UIText::GainFocus() {
    DrawPage();
    // Gaining the focus twice must not leak the first cursor, as CreateCursor overwrites the
    // pointer without freeing it.
    DeleteCursor();
    CreateCursor();
}

void UIText::CreateCursor() {
    if (!image || !canvas)
        return;
    // One plane above the canvas, so that the cursor is not hidden by the text.
    cursor = new EntityImage(FilePath("Cursor.s16", IMAGES_DIR, true), 0, canvas->GetPlane() + 1, image->GetX(),
                             image->GetY(), 0, 0);
    // One slot more than there are poses, for the 255 that ends the list.
    uint8_t frames[kCursorPoses + 1];
    for (int pose = 0; pose < kCursorPoses; ++pose)
        frames[pose] = static_cast<uint8_t>(pose);
    frames[kCursorPoses] = 255;
    cursor->SetAnimation(frames, kCursorPoses + 1);
    cursor->SetCameraShyness(image->IsCameraShy());
    PlaceCursor();
}

void UIText::PlaceCursor() {
    if (!cursor || !canvas)
        return;
    WrapText();
    // With no line to stand on, the cursor stays where it is.
    if (pages.empty() || pages[0].endLine <= pages[0].firstLine)
        return;
    // The cursor stands after the last line of the first page, the only page that typing can fill.
    const Line& line = lines[static_cast<size_t>(pages[0].endLine - 1)];
    int w = 0, ignored = 0;
    Measure(text.substr(static_cast<size_t>(line.start), static_cast<size_t>(line.end - line.start)), w, ignored);
    const int width = canvas->GetWidth();
    const int horizontal = format.justification & TextPartFormat::kHorizontalMask;
    int x = format.leftMargin;
    if (horizontal == TextPartFormat::kRight)
        x = width - format.rightMargin - w;
    else if (horizontal == TextPartFormat::kCentre)
        x = (width - format.rightMargin + format.leftMargin) / 2 - w / 2;
    cursor->MoveTo(canvas->GetX() + x + w + 1, canvas->GetY() + line.y);
}
