/*
 * Implements the clickable button, the base for parts that own a second image as a drawing canvas,
 * and a line graph drawn on such a canvas. Each class saves and reads its base's fields before its
 * own, so the order of calls in Write and Read has to match. A button works from two sides: Tick
 * swaps animations as the pointer comes and goes, while HandleUI turns a mouse-down message into
 * the button's own message, and both ask IsPointOver. Values put into a graph go into fixed-size
 * rings, one per line, from which Redraw rebuilds the whole canvas.
 */
#include "agents/UIParts.h"

#include <algorithm>
#include <cmath>

#include "agents/AgentMessage.h"
#include "agents/CompoundAgent.h"
#include "agents/MessageNumbers.h"
#include "agents/PartArchive.h"
#include "agents/PointerHotspot.h"
#include "common/AppHost.h"
#include "common/ClassRegistry.h"
#include "common/FloatConversion.h"
#include "common/OmbrelianArchive.h"
#include "display/Bitmap.h"
#include "display/ClonedEntityImage.h"
#include "display/ClonedSpriteDrawable.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"
#include "display/Gallery.h"
#include "world/World.h"

namespace {
PersistantObject* MakeButton() { return new UIButton; }
PersistantObject* MakeGraph() { return new UIGraph; }
// These constants exist for their initialisers, which register each maker under the same string
// that the class's GetClassName returns.
const int buttonRegistration = ClassRegistry::Register("UIButton", MakeButton);
const int graphRegistration = ClassRegistry::Register("UIGraph", MakeGraph);

constexpr int kButtonKind = partKindPart | partKindUI | partKindButton;
constexpr int kGraphKind = partKindPart | partKindUI | partKindGraph;
// Bounds that only a damaged file passes.
constexpr int32_t kMostAnimationBytes = 1 << 16;
constexpr int32_t kMostGraphLines = 1 << 12;
constexpr int32_t kMostGraphValues = 1 << 20;

int RoundedInUI(float value) { return float_conversion::Round(value); }

// A graph row from a float, truncated towards zero; values far off the
// canvas (or not numbers) stay far off it without overflowing.
int GraphRow(float value) {
    constexpr float kFarOff = 1.0e6f;
    // Written as a negation so that NaN, for which every comparison is false, also ends here and
    // gives -1000000. Casting NaN or a float outside the range of int would be undefined
    // behaviour.
    if (!(value > -kFarOff))
        return -static_cast<int>(kFarOff);
    if (value > kFarOff)
        return static_cast<int>(kFarOff);
    // The conversion truncates towards zero.
    return static_cast<int>(value);
}

bool IsIntegerZero(const SKIVVar& value) { return value.GetType() == SKIVVar::typeInteger && value.GetInteger() == 0; }

// The count goes first, then the bytes. An empty vector is a lone 0, which ReadBytes turns back
// into an empty vector.
void WriteBytes(OmbrelianArchive& archive, const std::vector<uint8_t>& bytes) {
    archive.WriteInt32(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        archive.WriteBytes(bytes.data(), bytes.size());
}

// Returns false, with the vector unchanged, when the count is negative or above 65536. The check
// comes before the read so that a bad count never sets the size of a buffer.
bool ReadBytes(OmbrelianArchive& archive, std::vector<uint8_t>& bytes) {
    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0 || count > kMostAnimationBytes)
        return false;
    std::vector<unsigned char> read;
    archive.ReadBytes(read, static_cast<size_t>(count));
    bytes.assign(read.begin(), read.end());
    return true;
}

}  // namespace

// --- UIPart ----------------------------------------------------------------

UIPart::UIPart() { kind = partKindPart | partKindUI; }

// The kind is set in the body because the base constructor has already run by then. Each derived
// class replaces it the same way, so the most derived assignment is the one that stays.
UIPart::UIPart(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
               int relativePlane)
    : CompoundPart(gallery, firstImage, relativePosition, relativePlane, imageCount) {
    kind = partKindPart | partKindUI;
}

// The point is filled in either way: the hotspot, the sender's position, or a default Vector2D
// when the handle is not valid. The result only tells whether it was a hotspot, and callers here
// ignore it.
bool UIPart::GetSenderPoint(const AgentHandle& sender, Vector2D& point) {
    if (GetPointerHotspotOf(sender, point))
        return true;
    AgentHandle from = sender;
    point = from.IsValid() ? from.GetAgentPointer()->position : Vector2D();
    return false;
}

// --- UIButton --------------------------------------------------------------

UIButton::UIButton() { kind = kButtonKind; }

UIButton::UIButton(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
                   int relativePlane, const std::vector<uint8_t>& hoverAnimation, int messageId, int option)
    : UIPart(gallery, firstImage, imageCount, relativePosition, relativePlane),
      messageId(messageId),
      pixelPerfectHit(option != 0),
      hoverAnimation(hoverAnimation) {
    // Any option other than 0 counts as true. IsPointOver reads pixelPerfectHit, which is also the
    // flag that Write stores.
    pixelPerfect = option != 0;
    kind = kButtonKind;
}

UIButton::~UIButton() = default;

bool UIButton::Write(OmbrelianArchive& archive) const {
    if (!CompoundPart::Write(archive))
        return false;
    archive.WriteInt32(static_cast<int32_t>(messageId));
    archive.WriteInt32(static_cast<int32_t>(pixelPerfectHit ? 1 : 0));
    WriteBytes(archive, savedAnimation);
    WriteBytes(archive, hoverAnimation);
    return true;
}

bool UIButton::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !CompoundPart::Read(archive))
        return false;
    int32_t value = 0;
    archive.ReadInt32(value);
    messageId = value;
    archive.ReadInt32(value);
    pixelPerfectHit = value != 0;
    // Hovering is not stored in the file. Starting from 0 makes the first Tick under the pointer
    // start the hover animation again.
    hovering = 0;
    return ReadBytes(archive, savedAnimation) && ReadBytes(archive, hoverAnimation);
}

// Keeps a copy of the frames for Tick to put back when the pointer leaves. Frames that the base
// refuses are not kept, so the saved animation is the last one accepted.
bool UIButton::SetAnimation(const uint8_t* frames, int count) {
    if (!CompoundPart::SetAnimation(frames, count))
        return false;
    savedAnimation.assign(frames, frames + count);
    return true;
}

// Without an image nothing is hit. The rectangle test includes both far edges: an image at x 10
// with width 20 accepts 10 to 30.
bool UIButton::IsPointOver(const Vector2D& point) const {
    if (!image)
        return false;
    const int x = RoundedInUI(point.x);
    const int y = RoundedInUI(point.y);
    if (pixelPerfectHit)
        return IsOpaqueAt(x, y);
    return image->GetX() <= x && x <= image->GetX() + image->GetWidth() && image->GetY() <= y &&
           y <= image->GetY() + image->GetHeight();
}

void UIButton::Tick() {
    CompoundPart::Tick();
    if (!image)
        return;
    Vector2D hotspot;
    // All three conditions are needed to hover, so a button with an empty hover animation never
    // enters that state and its normal animation is left alone.
    if (GetWorldPointerHotspot(hotspot) && IsPointOver(hotspot) && !hoverAnimation.empty()) {
        // The animation is set only on the change from outside to over. Setting it at each tick
        // would keep starting it afresh. It goes straight to the image, because the button's
        // SetAnimation would overwrite savedAnimation with the hover frames.
        if (hovering != 1)
            image->SetAnimation(hoverAnimation.data(), static_cast<int>(hoverAnimation.size()));
        hovering = 1;
        return;
    }
    // Runs once, on the first tick after the pointer has left, and puts back the frames that
    // SetAnimation kept.
    if (hovering == 1)
        image->SetAnimation(savedAnimation.data(), static_cast<int>(savedAnimation.size()));
    hovering = 0;
}

// Ignores messages with an invalid sender, another message number, or a first parameter that is
// not integer 0. The same hit test as in Tick then decides, but at the sender's point rather than
// the world pointer's.
void UIButton::HandleUI(const AgentMessage& message) {
    AgentHandle sender = message.from;
    if (!sender.IsValid() || message.message != messageUIMouseDown || !IsIntegerZero(message.p1))
        return;
    Vector2D point;
    GetSenderPoint(sender, point);
    if (!IsPointOver(point))
        return;
    World* world = theAppHost().GetWorld();
    if (!world || !owner)
        return;
    SKIVVar partNumber;
    partNumber.SetInteger(owner->GetPartNumber(this));
    SKIVVar zero;
    zero.SetInteger(0);
    // The message goes out in the name of whoever clicked, to the agent the click was addressed
    // to. The part number lets that agent tell its buttons apart.
    world->WriteMessage(sender, message.to, messageId, partNumber, zero, 0);
}

// --- UIClonedPart ----------------------------------------------------------

UIClonedPart::UIClonedPart() = default;

UIClonedPart::UIClonedPart(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
                           int relativePlane)
    : UIPart(gallery, firstImage, imageCount, relativePosition, relativePlane) {
    // The part owns this image: the destructor deletes it, and Read replaces it.
    canvas = new ClonedEntityImage(gallery, relativePlane, 0, 0, firstImage, 1, 0);
    // A cloned image leaves joining the draw list to its owner.
    canvas->Link(true);
}

UIClonedPart::~UIClonedPart() { delete canvas; }

bool UIClonedPart::Write(OmbrelianArchive& archive) const {
    if (!CompoundPart::Write(archive))
        return false;
    archive.WriteObject(canvas);
    return true;
}

bool UIClonedPart::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !CompoundPart::Read(archive))
        return false;
    // The old canvas is freed and the pointer cleared before the read, so a failed read cannot
    // leave a pointer to freed memory for the destructor to delete again.
    delete canvas;
    canvas = nullptr;
    return ReadOwnedObject(archive, canvas);
}

// The canvas is a separate image that the base class does not know of, so each change of position,
// plane or camera shyness has to be repeated for it. Rounding is done on the sum of owner and
// relative position, not on each term.
void UIClonedPart::SetBasePosition(const Vector2D& ownerPosition) {
    CompoundPart::SetBasePosition(ownerPosition);
    if (canvas)
        canvas->SetPosition(RoundedInUI(ownerPosition.x + relativePosition.x),
                            RoundedInUI(ownerPosition.y + relativePosition.y));
}

void UIClonedPart::ChangeBasePlane(int basePlane) {
    CompoundPart::ChangeBasePlane(basePlane);
    // The plane is copied from the part's own image after the base class has moved it, which keeps
    // the two equal.
    if (canvas && image)
        canvas->SetPlane(image->GetPlane());
}

void UIClonedPart::SetCameraShyness(bool shy) {
    CompoundPart::SetCameraShyness(shy);
    if (canvas)
        canvas->SetCameraShyness(shy);
}

// The canvas draws from its own gallery, so recolouring the part's image alone would leave it in
// the old colours.
void UIClonedPart::Tint(const uint16_t* table) {
    if (canvas && canvas->GetGallery())
        canvas->GetGallery()->RemapColours(table);
    CompoundPart::Tint(table);
}

// --- UIGraph ---------------------------------------------------------------

UIGraph::UIGraph() { kind = kGraphKind; }

UIGraph::UIGraph(const FilePath& gallery, int firstImage, int imageCount, const Vector2D& relativePosition,
                 int relativePlane, int valuesPerLine)
    : UIClonedPart(gallery, firstImage, imageCount, relativePosition, relativePlane),
      // Each line added keeps this many values: a script's count is held to
      // the most a graph's file may hold.
      valuesPerLine(std::clamp(valuesPerLine, 0, static_cast<int>(kMostGraphValues))) {
    kind = kGraphKind;
}

bool UIGraph::Write(OmbrelianArchive& archive) const {
    if (!UIClonedPart::Write(archive))
        return false;
    archive.WriteInt32(static_cast<int32_t>(lines.size()));
    for (const Line& line : lines) {
        archive.WriteByte(line.red);
        archive.WriteByte(line.green);
        archive.WriteByte(line.blue);
        archive.WriteInt32(line.minimum);
        archive.WriteInt32(line.maximum);
        archive.WriteInt32(static_cast<int32_t>(line.nextIndex));
        archive.WriteInt32(static_cast<int32_t>(line.wrapped ? 1 : 0));
        archive.WriteInt32(static_cast<int32_t>(line.values.size()));
        for (float value : line.values)
            archive.WriteInt32(value);
    }
    // This count follows the lines, so Read can compare it with the ring sizes only after all
    // lines are in.
    archive.WriteInt32(static_cast<int32_t>(valuesPerLine));
    return true;
}

// Takes the fields in the order Write put them. A false result can leave the graph partly read,
// with new lines beside the old valuesPerLine.
bool UIGraph::Read(OmbrelianArchive& archive) {
    if (!UIClonedPart::Read(archive))
        return false;
    int32_t count = 0;
    archive.ReadInt32(count);
    if (count < 0 || count > kMostGraphLines)
        return false;
    lines.clear();
    for (int32_t i = 0; i < count; ++i) {
        Line line;
        archive.ReadByte(line.red);
        archive.ReadByte(line.green);
        archive.ReadByte(line.blue);
        archive.ReadInt32(line.minimum);
        archive.ReadInt32(line.maximum);
        int32_t value = 0;
        archive.ReadInt32(value);
        line.nextIndex = value;
        archive.ReadInt32(value);
        line.wrapped = value != 0;
        int32_t valueCount = 0;
        archive.ReadInt32(valueCount);
        if (valueCount < 0 || valueCount > kMostGraphValues)
            return false;
        for (int32_t k = 0; k < valueCount; ++k) {
            float v = 0.0f;
            archive.ReadInt32(v);
            line.values.push_back(v);
        }
        // The next value goes inside the ring, or there is no ring.
        if (line.nextIndex < 0 || (line.nextIndex >= valueCount && valueCount > 0) ||
            (valueCount == 0 && line.nextIndex != 0))
            return false;
        lines.push_back(std::move(line));
    }
    int32_t perLine = 0;
    archive.ReadInt32(perLine);
    if (perLine < 0)
        return false;
    // Each ring must have exactly perLine slots, because Redraw uses that one number as the ring
    // size for all lines.
    for (const Line& line : lines)
        if (line.values.size() != static_cast<size_t>(perLine))
            return false;
    valuesPerLine = perLine;
    return true;
}

int UIGraph::AddLine(int red, int green, int blue, float minimum, float maximum) {
    Line line;
    // The casts keep the low eight bits, so 256 becomes 0.
    line.red = static_cast<uint8_t>(red);
    line.green = static_cast<uint8_t>(green);
    line.blue = static_cast<uint8_t>(blue);
    line.minimum = minimum;
    line.maximum = maximum;
    // The cast to size_t needs a count that is not negative. The constructor clamps it and Read
    // refuses negative ones.
    line.values.assign(static_cast<size_t>(valuesPerLine), 0.0f);
    lines.push_back(std::move(line));
    return static_cast<int>(lines.size()) - 1;
}

void UIGraph::AddValue(int index, float value) {
    if (index < 0 || static_cast<size_t>(index) >= lines.size())
        return;
    Line& line = lines[static_cast<size_t>(index)];
    // A line that keeps no values takes none.
    if (line.values.empty())
        return;
    // The value is stored before the index moves on, so nextIndex points at the slot to fill next.
    // With 3 slots, the third value goes into slot 2, nextIndex returns to 0 and wrapped becomes
    // true; the fourth then overwrites the oldest.
    line.values[static_cast<size_t>(line.nextIndex)] = value;
    if (++line.nextIndex >= static_cast<int>(line.values.size())) {
        line.nextIndex = 0;
        line.wrapped = true;
    }
    // A caller that feeds the lines in order gets one redraw per round instead of one per line.
    // Values put on earlier lines show at the next redraw.
    if (static_cast<size_t>(index) == lines.size() - 1)
        Redraw();
}

void UIGraph::Redraw() {
    // The canvas's bitmap is found once for the whole graph.
    ClonedSpriteDrawable* drawable = canvas ? canvas->GetClonedDrawable() : nullptr;
    Bitmap* bitmap = drawable ? drawable->GetBitmap() : nullptr;
    if (!bitmap)
        return;
    bitmap->Clear();
    DisplayEngine& engine = theDisplayEngine();
    const int w = canvas->GetWidth();
    const int h = canvas->GetHeight();
    const float height = static_cast<float>(h);
    const int n = valuesPerLine;
    for (const Line& line : lines) {
        // Once the ring has wrapped, the slot to be written next holds the oldest value, so
        // drawing starts there and covers all n. Before that, the values lie in slots 0 to
        // nextIndex - 1.
        const int start = line.wrapped ? line.nextIndex : 0;
        const int count = line.wrapped ? n : line.nextIndex;
        // A flat range has no scale: such a line is kept but not drawn.
        if (count <= 1 || line.maximum == line.minimum || line.values.size() != static_cast<size_t>(n))
            continue;
        const float range = line.maximum - line.minimum;
        // x of point k is ((n - count + k) * w) / n: the quotient and its
        // remainder step by w / n and w % n, with no division per point.
        const int64_t first = static_cast<int64_t>(n - count) * w;
        // Newer values lie to the right, and a ring not yet full leaves the left side empty. With
        // n 4, count 3 and w 10, first is 10, so x starts at 2 with remainder 2; the points then
        // fall at 2, 5 and 7. The divisions are sound because the check above lets only n of 2 or
        // more through.
        int x = static_cast<int>(first / n);
        int64_t remainder = first % n;
        const int step = w / n;
        const int stepRemainder = w % n;
        int previousX = 0;
        int previousY = 0;
        int index = start;
        for (int k = 0; k < count; ++k) {
            // Rows count downwards, so the minimum lands at the canvas height and the maximum at
            // 0. With height 40 and a range of 0 to 10, the value 2.5 gives row 30.
            const float scaled = height - (line.values[static_cast<size_t>(index)] - line.minimum) * height / range;
            const int y = GraphRow(scaled);
            if (k > 0)
                engine.DrawLineToBitmap(bitmap, previousX, previousY, x, y, line.red, line.green, line.blue);
            previousX = x;
            previousY = y;
            if (++index == n)
                index = 0;
            x += step;
            remainder += stepRemainder;
            // One carry per step is enough, since remainder and stepRemainder are both below n.
            if (remainder >= n) {
                ++x;
                remainder -= n;
            }
        }
    }
}
