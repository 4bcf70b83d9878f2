#include "platform/MessageBoxFont.h"

#ifdef OMB_HAVE_X11
#include <X11/Xlib.h>
#endif

#include <clocale>
#include <string>

namespace platform {

#ifdef OMB_HAVE_X11

namespace {

// The box asks for any medium upright 12-point font, as a font set in the
// user's own locale.
constexpr const char* kBoxFontPattern = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

}  // namespace

struct MessageBoxFont::Impl {
    std::string savedLocale;
    Display* display = nullptr;
    XFontSet fontSet = nullptr;
};

std::unique_ptr<MessageBoxFont> MessageBoxFont::Open() {
    std::unique_ptr<MessageBoxFont> font(new MessageBoxFont());
    font->m_impl = std::make_unique<Impl>();
    Impl& impl = *font->m_impl;
    // The box switches to the user's locale while it is shown; the font set
    // it gets depends on it, and so do its measures. Put back by the
    // destructor.
    if (const char* locale = std::setlocale(LC_ALL, nullptr))
        impl.savedLocale = locale;
    std::setlocale(LC_ALL, "");
    impl.display = XOpenDisplay(nullptr);
    if (!impl.display)
        return nullptr;
    char** missing = nullptr;
    int missingCount = 0;
    impl.fontSet = XCreateFontSet(impl.display, kBoxFontPattern, &missing, &missingCount, nullptr);
    if (missing)
        XFreeStringList(missing);
    if (!impl.fontSet)
        return nullptr;
    return font;
}

MessageBoxFont::~MessageBoxFont() {
    if (!m_impl)
        return;
    if (m_impl->fontSet)
        XFreeFontSet(m_impl->display, m_impl->fontSet);
    if (m_impl->display)
        XCloseDisplay(m_impl->display);
    if (!m_impl->savedLocale.empty())
        std::setlocale(LC_ALL, m_impl->savedLocale.c_str());
}

TextExtent MessageBoxFont::Measure(const std::string& text) const {
    XRectangle ink{};
    XRectangle logical{};
    Xutf8TextExtents(m_impl->fontSet, text.data(), static_cast<int>(text.size()), &ink, &logical);
    return {logical.width, logical.height};
}

void* MessageBoxFont::Connection() const { return m_impl->display; }

void* MessageBoxFont::FontSet() const { return m_impl->fontSet; }

#else

// Without X there is no box font to measure by.
struct MessageBoxFont::Impl {};

std::unique_ptr<MessageBoxFont> MessageBoxFont::Open() { return nullptr; }

MessageBoxFont::~MessageBoxFont() = default;

TextExtent MessageBoxFont::Measure(const std::string&) const { return {}; }

void* MessageBoxFont::Connection() const { return nullptr; }

void* MessageBoxFont::FontSet() const { return nullptr; }

#endif

}  // namespace platform
