#pragma once
// A straight line between two world points that a script drew for an
// agent, in the main camera's draw list. A line wholly outside the main view
// when it is made stays invalid: never listed, never drawn.
#include <cstdint>
#include <cstring>

#include "common/IntRect.h"
#include "display/DrawableObject.h"

class LineDrawable : public DrawableObject {
public:
    LineDrawable(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                 std::uint8_t stippleOn, std::uint8_t stippleOff, unsigned stipplePhase, int plane);
    // Leaves the draw list (as every drawable does).
    ~LineDrawable() override = default;

    void Draw() override;
    void DrawMirrored() override {}
    bool Intersects(const IntRect& rect) override;
    IntPoint& GetPosition(IntPoint& out) override;
    void SetScreenPosition(int x, int y) override { m_screenPosition = IntPoint(x, y); }
    void UpdateBounds() override;

    bool IsValid() const { return m_valid; }
    // A line kept for reuse leaves the draw list; reusing it places it as
    // if it were made anew, so that agents redrawing their lines every
    // tick allocate nothing.
    void Retire();
    void Reuse(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
               std::uint8_t stippleOn, std::uint8_t stippleOff, unsigned stipplePhase, int plane);
    // A new plane: the line goes to the end of that plane's list, when valid.
    void ChangePlane(int plane);
    // Reuse of a retired line whose ends and view are the ones it was last
    // found out of view with: it stays out of view and unlisted, so only
    // the fields Reuse sets before clipping change. False, changing
    // nothing, for any other line.
    bool ReuseOutOfView(const LineEnds& ends, int plane, const IntRect& view) {
        // The ends and the view compared as two blocks of four.
        static_assert(sizeof(IntRect) == 4 * sizeof(int) && sizeof(LineEnds) == 4 * sizeof(int));
        if (m_valid || !m_clipKept || m_clipInView || std::memcmp(&ends, &m_clipEnds, sizeof ends) != 0 ||
            std::memcmp(&view, &m_clipView, sizeof view) != 0)
            return false;
        // The world ends are the kept ones already: every clipping keeps the
        // ends it was done for.
        m_remoteShy = true;
        m_bounds = IntRect(0, 0, ends.x2 - ends.x1, ends.y2 - ends.y1);
        m_plane = plane;
        return true;
    }

private:
    [[gnu::always_inline]] bool Place(int x1, int y1, int x2, int y2, std::uint8_t red, std::uint8_t green,
                                      std::uint8_t blue, std::uint8_t stippleOn, std::uint8_t stippleOff,
                                      unsigned stipplePhase, int plane);
    // The world ends clipped to the main view and turned into screen
    // coordinates; false when nothing of the line is in view.
    bool ScreenEnds(int& x1, int& y1, int& x2, int& y2) const;
    // ScreenEnds into the screen ends. A line redrawn every tick with the
    // same ends under a still view gets the same answer, so the clipping is
    // done again only when the ends or the view changed.
    [[gnu::always_inline]] bool RefreshScreenEnds();

    int m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
    int m_screenX1 = 0, m_screenY1 = 0, m_screenX2 = 0, m_screenY2 = 0;
    std::uint8_t m_red = 0, m_green = 0, m_blue = 0;
    std::uint8_t m_stippleOn = 0, m_stippleOff = 0;
    unsigned m_stipplePhase = 0;
    bool m_valid = false;
    // What the screen ends were last worked out from, and the answer.
    bool m_clipKept = false;
    bool m_clipInView = false;
    LineEnds m_clipEnds;
    IntRect m_clipView;
};
