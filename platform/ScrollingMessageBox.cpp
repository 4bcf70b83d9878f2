/*
 * Puts a modal text box on an X11 window and runs its own event loop until a button is chosen by
 * mouse or key, or the box is closed. The layout is computed once, before the window exists, and
 * stays fixed; a changed top line or pressed button leads to a full redraw from that state. The
 * display connection and font set are borrowed from the caller's font object. When the loop ends,
 * the top line goes back to the caller. Built without X11, the entry function shows nothing and
 * answers nothing.
 */
#include "platform/ScrollingMessageBox.h"

#include "platform/MessageBoxFont.h"

#ifdef OMB_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#endif

namespace platform {

#ifdef OMB_HAVE_X11

namespace {

// The system box's colours (0xRRGGBB).
constexpr unsigned long kBackground = 0x383635;
constexpr unsigned long kText = 0xD1CFCD;
constexpr unsigned long kButtonBorder = 0x8C8781;
constexpr unsigned long kButtonBackground = 0x69665F;
constexpr unsigned long kButtonChosen = 0xCDCA35;
constexpr unsigned long kScrollTrack = 0x4A4846;
// Lines a wheel step scrolls.
constexpr int kWheelLines = 3;
// X's wheel buttons.
constexpr unsigned kWheelUp = 4;
constexpr unsigned kWheelDown = 5;

// Keeps references to the content and the font and never closes the font's connection, so both
// must outlive the box. Run() waits for events of m_window alone, so it needs Shown() to be true
// first.
class BoxWindow {
public:
    // Members are initialised in the order they are declared: m_layout must stay before m_top,
    // since the starting line is clamped against the finished layout. The measuring lambda uses
    // the parameter, because m_font is not bound yet at that point.
    BoxWindow(const ScrollingBoxContent& content, const MessageBoxFont& font, unsigned long owner,
              const TextExtent& room, int topLine)
        : m_content(content),
          m_display(static_cast<Display*>(font.Connection())),
          m_fontSet(static_cast<XFontSet>(font.FontSet())),
          m_layout(LayOutScrollingDialog(
              {content.text, content.buttons}, content.footer,
              [&font](const std::string& text) { return font.Measure(text); }, room.width, room.height)),
          m_font(font),
          m_top(m_layout.ClampTopLine(topLine)) {
        // The extents belong to the font set and are not freed here. Their y is the top edge
        // relative to the baseline, so it is negative: -12 gives an ascent of 12.
        const XFontSetExtents* extents = XExtentsOfFontSet(m_fontSet);
        m_ascent = extents ? -extents->max_logical_extent.y : m_layout.lineHeight;
        Create(owner);
    }
    ~BoxWindow() {
        if (m_gc)
            XFreeGC(m_display, m_gc);
        if (m_window)
            XDestroyWindow(m_display, m_window);
        // The connection stays open after the box, so without a flush the destroy request could
        // wait in Xlib's buffer and leave the box on the screen.
        XFlush(m_display);
    }
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;

    bool Shown() const { return m_window != 0; }
    int TopLine() const { return m_top; }

    // Takes events until a button is chosen or the box is closed.
    int Run() {
        for (;;) {
            XEvent event{};
            XNextEvent(m_display, &event);
            // The connection is shared with the font's owner; events for its other windows are
            // taken off the queue here and dropped.
            if (event.xany.window != m_window)
                continue;
            switch (event.type) {
            case Expose:
                // count tells how many Expose events are still to follow; drawing waits for the
                // last, as each draw paints the whole box.
                if (event.xexpose.count == 0)
                    Draw();
                break;
            case MapNotify: TakeFocus(); break;
            case ClientMessage:
                // The window manager's close request, which ends the loop with -1, a value no
                // button index can have.
                if (static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
                    return -1;
                break;
            case KeyPress:
                if (const std::optional<int> chosen = OnKey(event.xkey))
                    return *chosen;
                break;
            case ButtonPress: OnPress(event.xbutton); break;
            case MotionNotify: OnDrag(event.xmotion); break;
            case ButtonRelease:
                if (const std::optional<int> chosen = OnRelease(event.xbutton))
                    return *chosen;
                break;
            default: break;
            }
        }
    }

private:
    // Places the window, sets its hints and then maps it; the hints come first so that the window
    // manager finds them when the box appears.
    void Create(unsigned long owner) {
        const int screen = DefaultScreen(m_display);
        const Window root = RootWindow(m_display, screen);
        // Centred across the owner, a third of the way down, as the system
        // places its boxes; on the screen's middle without one.
        int x = (DisplayWidth(m_display, screen) - m_layout.width) / 2;
        int y = (DisplayHeight(m_display, screen) - m_layout.height) / 2;
        XWindowAttributes ownerAttributes{};
        if (owner && XGetWindowAttributes(m_display, owner, &ownerAttributes)) {
            int left = 0, top = 0;
            Window child = 0;
            // The owner's own x and y are relative to its parent, which may be a window manager's
            // frame, so its corner is translated to root coordinates. With left 100, owner width
            // 800 and box width 400, x becomes 100 + 400 / 2 = 300.
            XTranslateCoordinates(m_display, owner, root, 0, 0, &left, &top, &child);
            x = left + (ownerAttributes.width - m_layout.width) / 2;
            y = top + (ownerAttributes.height - m_layout.height) / 3;
        }
        XSetWindowAttributes attributes{};
        attributes.background_pixel = Pixel(kBackground);
        // StructureNotifyMask brings the MapNotify that TakeFocus waits for; Button1MotionMask
        // reports motion only while the left button is held, which is all a drag needs.
        attributes.event_mask =
            ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask | StructureNotifyMask;
        m_window = XCreateWindow(m_display, root, x, y, static_cast<unsigned>(m_layout.width),
                                 static_cast<unsigned>(m_layout.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel | CWEventMask, &attributes);
        if (!m_window)
            return;
        XStoreName(m_display, m_window, m_content.title.c_str());
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        // XStoreName does not declare the title as UTF-8, so it is also set as a UTF-8 property,
        // which current window managers prefer.
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(m_content.title.data()),
                        static_cast<int>(m_content.title.size()));
        Atom dialog = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
        if (owner)
            XSetTransientForHint(m_display, m_window, owner);
        // Without this protocol, closing the box would make the window manager cut the whole X
        // connection instead of sending a ClientMessage.
        m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(m_display, m_window, &m_deleteWindow, 1);
        // Its size is its own: the text scrolls instead.
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = PPosition | PMinSize | PMaxSize;
            hints->x = x;
            hints->y = y;
            // Equal minimum and maximum sizes ask the window manager not to resize the box; the
            // layout is never computed again.
            hints->min_width = hints->max_width = m_layout.width;
            hints->min_height = hints->max_height = m_layout.height;
            XSetWMNormalHints(m_display, m_window, hints);
            XFree(hints);
        }
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        XMapRaised(m_display, m_window);
        XFlush(m_display);
    }

    // The keys come to the box; asked only once it is shown, which the
    // system requires.
    void TakeFocus() {
        XWindowAttributes attributes{};
        // A mapped window is still not viewable while an ancestor is unmapped. Asking for focus
        // then raises a BadMatch error, which Xlib's default handler answers by ending the
        // process.
        if (XGetWindowAttributes(m_display, m_window, &attributes) && attributes.map_state == IsViewable)
            XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    }

    unsigned long Pixel(unsigned long rgb) const {
        XColor colour{};
        // X takes 16 bits a channel; times 257 repeats the byte, so 0x38 becomes 0x3838 and 0xFF
        // becomes the full 0xFFFF.
        colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
        colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
        colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        const Colormap map = DefaultColormap(m_display, DefaultScreen(m_display));
        if (!XAllocColor(m_display, map, &colour))
            return rgb ? WhitePixel(m_display, DefaultScreen(m_display)) : BlackPixel(m_display, 0);
        return colour.pixel;
    }

    void Fill(const DialogRect& rect, unsigned long rgb) {
        XSetForeground(m_display, m_gc, Pixel(rgb));
        XFillRectangle(m_display, m_window, m_gc, rect.left, rect.top, static_cast<unsigned>(rect.width),
                       static_cast<unsigned>(rect.height));
    }
    void Frame(const DialogRect& rect, unsigned long rgb) {
        XSetForeground(m_display, m_gc, Pixel(rgb));
        // XDrawRectangle covers one pixel more than the width and height it is given. With left 10
        // and width 80, passing 79 draws columns 10 to 89, inside the filled rectangle.
        XDrawRectangle(m_display, m_window, m_gc, rect.left, rect.top, static_cast<unsigned>(rect.width - 1),
                       static_cast<unsigned>(rect.height - 1));
    }
    void Text(const std::string& text, int left, int top, unsigned long rgb) {
        XSetForeground(m_display, m_gc, Pixel(rgb));
        // X draws text from its baseline, so the ascent is added to the top edge that callers
        // pass.
        Xutf8DrawString(m_display, m_window, m_fontSet, m_gc, left, top + m_ascent, text.data(),
                        static_cast<int>(text.size()));
    }

    // Repaints everything from m_top and m_pressed. The background goes first, as it wipes the old
    // text.
    void Draw() {
        Fill({0, 0, m_layout.width, m_layout.height}, kBackground);
        const int lineHeight = m_layout.lineHeight;
        for (int i = 0; i < m_layout.visibleLines; ++i) {
            const std::size_t line = static_cast<std::size_t>(m_top + i);
            // A text shorter than the view leaves the remaining rows blank.
            if (line < m_layout.lines.size())
                Text(m_layout.lines[line], m_layout.textArea.left, m_layout.textArea.top + i * lineHeight, kText);
        }
        // A height of 0 means the layout has no scroll bar.
        if (m_layout.scrollBar.height > 0) {
            Fill(m_layout.scrollBar, kScrollTrack);
            Fill(m_layout.Thumb(m_top), kButtonBackground);
            Frame(m_layout.Thumb(m_top), kButtonBorder);
        }
        for (std::size_t i = 0; i < m_layout.footerLines.size(); ++i)
            Text(m_layout.footerLines[i], m_layout.textArea.left, m_layout.footerTop + static_cast<int>(i) * lineHeight,
                 kText);
        for (std::size_t i = 0; i < m_layout.buttons.size(); ++i) {
            const DialogRect& rect = m_layout.buttons[i];
            const bool pressed = static_cast<int>(i) == m_pressed;
            Fill(rect, pressed ? kButtonChosen : kButtonBackground);
            Frame(rect, static_cast<int>(i) == m_content.defaultButton ? kButtonChosen : kButtonBorder);
            // Rectangle i and label i belong to the same button, and i is also the index Run()
            // answers.
            const std::string& label = m_content.buttons[i];
            const TextExtent size = m_font.Measure(label);
            Text(label, rect.left + (rect.width - size.width) / 2, rect.top + (rect.height - size.height) / 2,
                 pressed ? kBackground : kText);
        }
        XFlush(m_display);
    }

    // Every scroll goes through here, so callers may pass a line before the start or past the end.
    // A line that clamps to the current one causes no redraw.
    void ScrollTo(int top) {
        top = m_layout.ClampTopLine(top);
        if (top == m_top)
            return;
        m_top = top;
        Draw();
    }

    std::optional<int> OnKey(XKeyEvent& key) {
        // Index 0 is the key's unshifted symbol, so Shift does not change what a key does.
        const KeySym symbol = XLookupKeysym(&key, 0);
        // A page keeps one line in view for reading on: 20 visible lines move by 19. The minimum
        // of 1 lets a one-line view still move.
        const int page = std::max(m_layout.visibleLines - 1, 1);
        switch (symbol) {
        case XK_Up: ScrollTo(m_top - 1); break;
        case XK_Down: ScrollTo(m_top + 1); break;
        case XK_Prior: ScrollTo(m_top - page); break;
        case XK_Next: ScrollTo(m_top + page); break;
        case XK_Home: ScrollTo(0); break;
        case XK_End: ScrollTo(m_layout.LastTopLine()); break;
        case XK_Return:
        case XK_KP_Enter:
            // A negative index means no button answers to this key, and the box stays open.
            if (m_content.defaultButton >= 0)
                return m_content.defaultButton;
            break;
        case XK_Escape:
            if (m_content.escapeButton >= 0)
                return m_content.escapeButton;
            break;
        default: break;
        }
        return std::nullopt;
    }

    void OnPress(const XButtonEvent& press) {
        // X reports a wheel step as a press of button 4 or 5.
        if (press.button == kWheelUp) {
            ScrollTo(m_top - kWheelLines);
            return;
        }
        if (press.button == kWheelDown) {
            ScrollTo(m_top + kWheelLines);
            return;
        }
        if (press.button != Button1)
            return;
        if (m_layout.scrollBar.Contains(press.x, press.y)) {
            const DialogRect thumb = m_layout.Thumb(m_top);
            const int page = std::max(m_layout.visibleLines - 1, 1);
            if (press.y < thumb.top) {
                ScrollTo(m_top - page);
            } else if (press.y >= thumb.top + thumb.height) {
                ScrollTo(m_top + page);
            } else {
                // A press on the thumb itself starts a drag; the pointer and the top line are both
                // kept as its fixed origin.
                m_dragFrom = press.y;
                m_dragTop = m_top;
            }
            return;
        }
        for (std::size_t i = 0; i < m_layout.buttons.size(); ++i) {
            if (m_layout.buttons[i].Contains(press.x, press.y)) {
                // Pressing only marks the button; the choice is made in OnRelease.
                m_pressed = static_cast<int>(i);
                Draw();
            }
        }
    }

    // Measures from the press, not from the last event, so rounding does not add up. With 200
    // pixels of travel and a last top line of 50, moving 40 pixels scrolls 40 * 50 / 200 = 10
    // lines. The check on travel also prevents a division by zero.
    void OnDrag(const XMotionEvent& motion) {
        if (m_dragFrom < 0)
            return;
        const int travel = m_layout.scrollBar.height - m_layout.Thumb(m_top).height;
        if (travel > 0)
            ScrollTo(m_dragTop + (motion.y - m_dragFrom) * m_layout.LastTopLine() / travel);
    }

    std::optional<int> OnRelease(const XButtonEvent& release) {
        if (release.button != Button1)
            return std::nullopt;
        m_dragFrom = -1;
        const int pressed = m_pressed;
        if (pressed < 0)
            return std::nullopt;
        // Cleared before drawing, so the button is painted unpressed again.
        m_pressed = -1;
        Draw();
        // The button counts only when released over the same rectangle; moving off it first
        // cancels the press.
        if (m_layout.buttons[static_cast<std::size_t>(pressed)].Contains(release.x, release.y))
            return pressed;
        return std::nullopt;
    }

    const ScrollingBoxContent& m_content;
    Display* m_display;
    XFontSet m_fontSet;
    const ScrollingDialogLayout m_layout;
    const MessageBoxFont& m_font;
    int m_top = 0;
    int m_ascent = 0;
    Window m_window = 0;
    GC m_gc = nullptr;
    Atom m_deleteWindow = 0;
    // Index of the button held down, -1 for none.
    int m_pressed = -1;
    // Pointer y at the start of a thumb drag, -1 when none is under way.
    int m_dragFrom = -1;
    int m_dragTop = 0;
};

}  // namespace

// Answers nothing before any window is made when the font has no connection or font set. topLine
// is written only after the box has run, so it keeps its value when nothing was shown.
std::optional<int> ShowScrollingBox(const ScrollingBoxContent& content, const MessageBoxFont& font, unsigned long owner,
                                    const TextExtent& room, int& topLine) {
    if (!font.Connection() || !font.FontSet())
        return std::nullopt;
    BoxWindow box(content, font, owner, room, topLine);
    if (!box.Shown())
        return std::nullopt;
    const int chosen = box.Run();
    topLine = box.TopLine();
    return chosen;
}

#else

std::optional<int> ShowScrollingBox(const ScrollingBoxContent&, const MessageBoxFont&, unsigned long, const TextExtent&,
                                    int&) {
    return std::nullopt;
}

#endif

}  // namespace platform
