#pragma once
// The demo creatures' 17 body-part sprite files (.C16) and their attachment
// files (.ATT), drawn here for one genus-sex digit and age.
//
// Every file holds 16 frames: 0-3 facing right, 4-7 facing left, 8-11
// facing the viewer, 12-15 facing away, four pose digits in each. A limb's
// frame is a rounded segment from the point where it hangs (its first
// attachment point) to where the next limb hangs (its second), turned by
// the pose digit, so the drawing and the attachment file are made from the
// same numbers. The head owns 32 images per expression (16 frames with open
// eyes, 16 closed), the ears 16 per ear block, the hair 16 per tidiness and
// the body 16 per body shape.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content_writers/SpriteWriter.h"
#include "tools/demo_content/SpriteBytes.h"

namespace demo_content::creature {

constexpr int kPartCount = 17;
constexpr int kFrames = 16;
constexpr int kExpressions = 6;
constexpr int kEarBlocks = 4;
constexpr int kHairStates = 3;
constexpr int kBodyShapes = 4;
// The sprite format flag of 565 pixels.
constexpr std::uint32_t kSpriteFlags = 1;
// The ages whose files are drawn (baby to old); senile creatures find the
// files of the old.
constexpr int kAges = 6;
constexpr int kOldAge = 5;

// How big each age is drawn: growing up to the adult's size, a little
// shrunk when old.
inline double ScaleOfAge(int age) {
    constexpr double kScales[kAges] = {1.0, 1.2, 1.4, 1.55, 1.75, 1.65};
    return kScales[std::clamp(age, 0, kAges - 1)];
}

// The views in frame order: right, left, towards the viewer, away.
enum class View { Right, Left, Front, Back };

inline View ViewOfFrame(int frame) { return static_cast<View>(frame / 4); }
// +1 facing right, -1 facing left, 0 facing the viewer or away.
inline int FacingOf(View view) { return view == View::Right ? 1 : (view == View::Left ? -1 : 0); }

struct Point {
    int x = 0;
    int y = 0;
};

struct Colour {
    int r = 0, g = 0, b = 0;
    Colour Scaled(double k) const {
        return {static_cast<int>(r * k), static_cast<int>(g * k), static_cast<int>(b * k)};
    }
    std::uint16_t Pixel() const { return Rgb(r, g, b); }
};

// Fur colours of the two sexes; the genome's pigments tint them. The old
// are greyed: their fur goes most of the way to a pale grey.
inline Colour FurOf(int genusSexDigit, int age = 0) {
    const Colour young = genusSexDigit >= 4 ? Colour{222, 150, 150} : Colour{206, 146, 74};
    if (age < kOldAge)
        return young;
    constexpr int kGrey = 185;
    constexpr double kGreying = 0.7;
    const auto grey = [](int c) { return static_cast<int>(c + (kGrey - c) * kGreying); };
    return {grey(young.r), grey(young.g), grey(young.b)};
}

struct Frame {
    sprite_writer::Image image;
    std::vector<Point> points;  // attachment points in image pixels
};

class Canvas {
public:
    Canvas(int width, int height)
        : m_image{width, height, std::vector<std::uint16_t>(std::size_t(width) * height, 0)} {}

    int Width() const { return m_image.width; }
    int Height() const { return m_image.height; }
    void Set(int x, int y, std::uint16_t pixel) {
        if (x >= 0 && y >= 0 && x < m_image.width && y < m_image.height)
            m_image.pixels[std::size_t(y) * m_image.width + x] = pixel;
    }
    bool Painted(int x, int y) const {
        return x >= 0 && y >= 0 && x < m_image.width && y < m_image.height &&
               m_image.pixels[std::size_t(y) * m_image.width + x] != 0;
    }
    // A filled shape given by its signed distance (inside below 0), with a
    // dark rim one pixel wide.
    template <class Distance>
    void Shape(Colour fill, Distance distance, bool withRim = true) {
        const std::uint16_t inside = fill.Pixel(), rim = withRim ? fill.Scaled(0.5).Pixel() : inside;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                const double d = distance(x + 0.5, y + 0.5);
                if (d <= 0)
                    Set(x, y, d > -1.0 ? rim : inside);
            }
    }
    void Ellipse(Colour fill, double cx, double cy, double rx, double ry, bool withRim = true) {
        Shape(
            fill,
            [=](double x, double y) {
                const double nx = (x - cx) / rx, ny = (y - cy) / ry;
                return (std::sqrt(nx * nx + ny * ny) - 1.0) * std::min(rx, ry);
            },
            withRim);
    }
    void Capsule(Colour fill, double x0, double y0, double x1, double y1, double radius) {
        Shape(fill, [=](double x, double y) { return SegmentDistance(x, y, x0, y0, x1, y1) - radius; });
    }
    // A plain dot or line of one colour, no rim.
    void Dot(std::uint16_t pixel, double cx, double cy, double radius) {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius)
                    Set(x, y, pixel);
    }
    void Line(std::uint16_t pixel, double x0, double y0, double x1, double y1, double half = 0.6) {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                if (SegmentDistance(x + 0.5, y + 0.5, x0, y0, x1, y1) <= half)
                    Set(x, y, pixel);
    }
    sprite_writer::Image Take() { return std::move(m_image); }

    static double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
        const double dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
    }

private:
    sprite_writer::Image m_image;
};

inline int Round(double v) { return static_cast<int>(std::lround(v)); }
constexpr double kPi = 3.14159265358979323846;

// A segment of the given length and thickness turned by angle degrees from
// straight down (towards the creature's front when it faces sideways, to the
// image's right when it faces the viewer or away).
inline Frame Segment(Colour colour, double length, double radius, double angle, int facing) {
    const double a = angle * kPi / 180.0;
    const int dx = Round(std::sin(a) * length * (facing == 0 ? 1 : facing)), dy = Round(std::cos(a) * length);
    const int margin = static_cast<int>(std::ceil(radius)) + 1;
    const Point p0{margin + std::max(0, -dx), margin + std::max(0, -dy)};
    const Point p1{p0.x + dx, p0.y + dy};
    Canvas canvas(std::abs(dx) + 2 * margin + 1, std::abs(dy) + 2 * margin + 1);
    canvas.Capsule(colour, p0.x + 0.5, p0.y + 0.5, p1.x + 0.5, p1.y + 0.5, radius);
    return {canvas.Take(), {p0, p1}};
}

// Whether a part is on the far side of the body in a view (drawn behind it,
// and darker).
inline bool FarSide(int part, View view) {
    const bool first = (part >= 2 && part <= 4) || part == 8 || part == 9;
    const bool second = (part >= 5 && part <= 7) || part == 10 || part == 11;
    return (view == View::Right && first) || (view == View::Left && second);
}

// Angles of each pose digit, in degrees from straight down towards the front.
inline double LegAngle(int digit) { return (digit - 1.5) * 10.0; }
inline double ArmAngle(int digit) { return -20.0 + digit * 45.0; }
inline double TailAngle(int digit) { return -(105.0 + digit * 15.0); }

// Legs: thighs and shins; feet hang at the ankle and end at the toe, which
// higher pose digits put further forward and lower, so that walking poses
// plant the front foot, downhill too.
inline Frame LimbFrame(int part, int frame, Colour fur, double s) {
    const View view = ViewOfFrame(frame);
    const int digit = frame % 4, facing = FacingOf(view);
    const Colour colour = FarSide(part, view) ? fur.Scaled(0.75) : fur;
    const bool sideways = facing != 0;
    switch (part) {
    case 2:
    case 3:
    case 5:
    case 6: {
        const double angle = sideways ? LegAngle(digit) : (part <= 4 ? -4.0 : 4.0);
        return Segment(colour, 8.0 * s, 2.6 * s, angle, facing);
    }
    case 4:
    case 7: {
        const int toeForward[4] = {-2, 3, 8, 13};
        // A floor sloping down the way the creature walks falls 4 pixels
        // under a stride; the front foot reaches lower than that.
        const int toeLower[4] = {0, 2, 4, 8};
        const int ankleToSole = Round(4 * s);
        const int forward = sideways ? Round(toeForward[digit] * s) * facing : 0;
        const int drop = ankleToSole + (sideways ? toeLower[digit] : 0);
        const int margin = Round(3 * s) + 1;
        const int heel = sideways ? forward - Round(6 * s) * facing : 0;
        const int left = std::min({0, forward, heel}), right = std::max({0, forward, heel});
        const Point p0{margin - left, margin};
        const Point p1{p0.x + forward, p0.y + drop};
        Canvas canvas(right - left + 2 * margin + 1, drop + 2 * margin + 1);
        // The lower leg runs from the ankle down to the heel; the sole from
        // the heel to the toe.
        const double soleY = p1.y - 1.5 * s + 0.5, heelX = p1.x + 0.5 - (sideways ? 6.0 * s * facing : 0.0);
        canvas.Capsule(colour, p0.x + 0.5, p0.y + 0.5, heelX, soleY, 2.0 * s);
        if (sideways)
            canvas.Capsule(colour, heelX, soleY, p1.x + 0.5, soleY, 2.2 * s);
        else
            canvas.Ellipse(colour, p1.x + 0.5, soleY, 3.2 * s, 2.2 * s);
        return {canvas.Take(), {p0, p1}};
    }
    case 8:
    case 9:
    case 10:
    case 11: {
        const double angle = sideways ? ArmAngle(digit) : (part <= 9 ? -15.0 : 15.0);
        return Segment(colour, 6.0 * s, 2.0 * s, angle, facing);
    }
    default: {  // the tail, root and tip
        const double radius = (part == 12 ? 2.4 : 1.8) * s;
        if (!sideways)
            return Segment(colour, 5.0 * s, radius, 180.0 - 10.0 * digit, 1);
        return Segment(colour, 7.0 * s, radius, TailAngle(digit), facing);
    }
    }
}

// The body: an oval, its six joints (neck, first hip, second hip, first
// shoulder, second shoulder, tail root); a belly patch that grows with the
// body shape. The hips are level, so that walking plants each foot in turn.
inline Frame BodyFrame(int frame, int shape, Colour fur, double s) {
    const View view = ViewOfFrame(frame);
    const int facing = FacingOf(view);
    const bool sideways = facing != 0;
    const double rx = (sideways ? 15.0 : 11.0) * s, ry = 10.0 * s;
    const int width = Round(2 * rx) + 3, height = Round(2 * ry) + 3;
    const double cx = width / 2.0, cy = height / 2.0;
    Canvas canvas(width, height);
    canvas.Ellipse(fur, cx, cy, rx, ry);
    const Colour belly{std::min(255, fur.r + 40), std::min(255, fur.g + 45), std::min(255, fur.b + 45)};
    if (view != View::Back)
        canvas.Ellipse(belly, cx + (sideways ? 0.15 * rx * facing : 0), cy + 0.35 * ry, (0.45 + 0.08 * shape) * rx,
                       (0.4 + 0.06 * shape) * ry, false);
    auto at = [&](double fx, double fy) {
        return Point{Round(cx + fx * rx * (facing == 0 ? 1 : facing)), Round(cy + fy * ry)};
    };
    std::vector<Point> joints;
    if (sideways)
        joints = {at(0.8, -0.55), at(-0.45, 0.75), at(0.35, 0.75), at(0.45, -0.1), at(0.55, 0.0), at(-0.95, -0.25)};
    else
        joints = {at(0.0, -0.85), at(-0.45, 0.8), at(0.45, 0.8), at(-0.85, -0.3), at(0.85, -0.3), at(0.0, 0.3)};
    return {canvas.Take(), joints};
}

// The face's features for an expression (0 normal, 1 happy, 2 sad, 3 angry,
// 4 scared, 5 sleepy) and whether the eyes are open.
inline void DrawFace(Canvas& canvas, const std::vector<Point>& eyes, Point mouth, int expression, bool open, double s,
                     Colour fur) {
    const std::uint16_t dark = Rgb(35, 25, 20), white = Rgb(250, 250, 245), lid = fur.Scaled(0.85).Pixel();
    for (const Point& eye : eyes) {
        const double x = eye.x + 0.5, y = eye.y + 0.5;
        if (!open) {
            canvas.Line(dark, x - 1.6 * s, y, x + 1.6 * s, y);
            continue;
        }
        if (expression == 4) {
            canvas.Dot(white, x, y, 2.2 * s);
            canvas.Dot(dark, x, y, 1.0 * s);
        } else {
            canvas.Dot(dark, x, y, 1.6 * s);
            canvas.Dot(white, x - 0.5 * s, y - 0.6 * s, 0.5 * s);
        }
        if (expression == 5)
            canvas.Line(lid, x - 1.8 * s, y - 0.8 * s, x + 1.8 * s, y - 0.8 * s, 0.9 * s);
        if (expression == 3)
            canvas.Line(dark, x - 2.0 * s, y - 3.0 * s, x + 2.0 * s, y - 2.0 * s);
        if (expression == 2)
            canvas.Line(dark, x - 2.0 * s, y - 2.0 * s, x + 2.0 * s, y - 3.0 * s);
    }
    const double mx = mouth.x + 0.5, my = mouth.y + 0.5, w = 2.5 * s;
    switch (expression) {
    case 1:  // a smile
        for (double t = -1.0; t <= 1.0; t += 0.1)
            canvas.Dot(dark, mx + t * w, my - (1.0 - t * t) * -1.5 * s, 0.55);
        break;
    case 2:  // turned down
        for (double t = -1.0; t <= 1.0; t += 0.1)
            canvas.Dot(dark, mx + t * w, my + (1.0 - t * t) * -1.5 * s, 0.55);
        break;
    case 4:  // open in fright
        canvas.Dot(dark, mx, my, 1.4 * s);
        break;
    default: canvas.Line(dark, mx - w * 0.7, my, mx + w * 0.7, my);
    }
}

// The head, its five points (neck, mouth, first ear, second ear, hair).
// Pose digits 0-3 tip it from looking down to looking up.
inline Frame HeadFrame(int frame, int expression, bool open, Colour fur, double s) {
    const View view = ViewOfFrame(frame);
    const int digit = frame % 4, facing = FacingOf(view);
    const double r = 10.0 * s;
    const int size = Round(2 * r) + 3;
    const double c = size / 2.0, tilt = (1.5 - digit) * 1.2 * s;
    Canvas canvas(size, size);
    canvas.Ellipse(fur, c, c, r, r * 0.95);
    auto at = [&](double fx, double fy) {
        return Point{Round(c + fx * r * (facing == 0 ? 1 : facing)), Round(c + fy * r)};
    };
    std::vector<Point> eyes;
    Point mouth;
    std::vector<Point> points;
    if (facing != 0) {
        const Colour snout{std::min(255, fur.r + 30), std::min(255, fur.g + 35), std::min(255, fur.b + 35)};
        canvas.Ellipse(snout, c + 0.55 * r * facing, c + 0.35 * r + tilt, 0.42 * r, 0.32 * r, false);
        eyes = {Point{at(0.4, -0.15).x, Round(c - 0.15 * r + tilt)}};
        mouth = Point{at(0.6, 0.45).x, Round(c + 0.45 * r + tilt)};
        points = {at(-0.2, 0.95), mouth, at(-0.35, -0.8), at(0.15, -0.88), at(-0.05, -0.95)};
    } else {
        eyes = {Point{at(-0.4, -0.1).x, Round(c - 0.1 * r + tilt)}, Point{at(0.4, -0.1).x, Round(c - 0.1 * r + tilt)}};
        mouth = Point{Round(c), Round(c + 0.45 * r + tilt)};
        points = {at(0.0, 0.95), mouth, at(-0.6, -0.75), at(0.6, -0.75), at(0.0, -0.95)};
    }
    if (view != View::Back)
        DrawFace(canvas, eyes, mouth, expression, open, s, fur);
    return {canvas.Take(), points};
}

// Ear blocks: 1 drooping (sad, sleepy), 2 upright, 3 pricked high (scared);
// block 0 is drawn as 2. Every block of a frame hangs from the same point of
// an image of the same size, since the attachment file knows only frames.
inline Frame EarFrame(int part, int frame, int block, Colour fur, double s) {
    const View view = ViewOfFrame(frame);
    const int facing = FacingOf(view);
    const double longest = 8.0 * s, radius = 2.2 * s;
    const double length = (block == 3 ? 8.0 : 6.5) * s;
    double lean = block == 1 ? 70.0 : (block == 3 ? 5.0 : 25.0);
    // Sideways both ears lean back; facing the viewer they lean outwards.
    const int side = facing != 0 ? -facing : (part == 14 ? -1 : 1);
    const double a = lean * kPi / 180.0;
    const int margin = static_cast<int>(std::ceil(longest + radius)) + 1;
    const Point p0{margin, margin};
    const Point p1{p0.x + Round(std::sin(a) * length * side), p0.y - Round(std::cos(a) * length)};
    Canvas canvas(2 * margin + 1, margin + static_cast<int>(std::ceil(radius)) + 2);
    const bool far = (part == 14 && view == View::Right) || (part == 15 && view == View::Left);
    canvas.Capsule(far ? fur.Scaled(0.8) : fur, p0.x + 0.5, p0.y + 0.5, p1.x + 0.5, p1.y + 0.5, radius);
    return {canvas.Take(), {p0, p1}};
}

// Hair: a tuft that spreads as it gets untidier.
inline Frame HairFrame(int frame, int state, Colour fur, double s) {
    const int facing = FacingOf(ViewOfFrame(frame));
    const double length = 4.0 * s, spread = 12.0 + 14.0 * state;
    const int margin = Round(length + 2);
    Canvas canvas(2 * margin + 1, margin + 2);
    const Point p0{margin, margin};
    const Colour hair = fur.Scaled(0.65);
    for (int strand = -1; strand <= 1; ++strand) {
        const double a = (180.0 + strand * spread + 8.0 * facing) * kPi / 180.0;
        canvas.Line(hair.Pixel(), p0.x + 0.5, p0.y + 0.5, p0.x + 0.5 + std::sin(a) * length,
                    p0.y + 0.5 + std::cos(a) * length, 0.7 * s);
    }
    return {canvas.Take(), {p0, p0}};
}

struct PartFiles {
    std::string sprite;       // the .C16 file
    std::string attachments;  // the .ATT file
};

inline std::string AttachmentRows(const std::vector<Frame>& frames) {
    std::string text;
    for (const Frame& frame : frames) {
        for (std::size_t i = 0; i < frame.points.size(); ++i)
            text += (i ? " " : "") + std::to_string(frame.points[i].x) + " " + std::to_string(frame.points[i].y);
        text += "\n";
    }
    return text;
}

// The two files of a part for a genus-sex digit (0-3 male, 4-7 female) and
// an age (0 baby, 1 child, 2 adolescent, 3 youth, 4 adult, 5 old and
// senile).
inline PartFiles MakePart(int part, int genusSexDigit, int age) {
    const Colour fur = FurOf(genusSexDigit, age);
    const double s = ScaleOfAge(age);
    std::vector<sprite_writer::Image> images;
    std::vector<Frame> frames;
    auto collect = [&](auto make, int blocks) {
        for (int block = 0; block < blocks; ++block)
            for (int frame = 0; frame < kFrames; ++frame) {
                Frame f = make(block, frame);
                if (block == 0)
                    frames.push_back(Frame{{}, f.points});
                images.push_back(std::move(f.image));
            }
    };
    switch (part) {
    case 0:
        for (int e = 0; e < kExpressions; ++e)
            for (bool open : {true, false})
                for (int frame = 0; frame < kFrames; ++frame) {
                    Frame f = HeadFrame(frame, e, open, fur, s);
                    if (e == 0 && open)
                        frames.push_back(Frame{{}, f.points});
                    images.push_back(std::move(f.image));
                }
        break;
    case 1: collect([&](int shape, int frame) { return BodyFrame(frame, shape, fur, s); }, kBodyShapes); break;
    case 14:
    case 15:
        collect([&](int block, int frame) { return EarFrame(part, frame, block == 0 ? 2 : block, fur, s); },
                kEarBlocks);
        break;
    case 16: collect([&](int state, int frame) { return HairFrame(frame, state, fur, s); }, kHairStates); break;
    default: collect([&](int, int frame) { return LimbFrame(part, frame, fur, s); }, 1);
    }
    return {sprite_writer::MakeC16(kSpriteFlags, images), AttachmentRows(frames)};
}

// The four-character name of a part's files.
inline std::string Token(int part, int genusSexDigit, int age, int variant = 0) {
    return std::string{static_cast<char>('A' + part), static_cast<char>('0' + genusSexDigit),
                       static_cast<char>('0' + age), static_cast<char>('a' + variant)};
}

}  // namespace demo_content::creature
