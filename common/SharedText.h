#pragma once
// A text that many records hold alike, such as the world's name and unique
// identifier stamped on every life event: copies share one buffer, so a
// record takes the text without an allocation however long it is.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string_view text) { assign(text); }
    SharedText(const std::string& text) { assign(text); }
    SharedText(const char* text) { assign(text); }
    SharedText& operator=(std::string_view text) { return assign(text); }
    SharedText& operator=(const std::string& text) { return assign(text); }
    SharedText& operator=(const char* text) { return assign(text); }

    // Shares the buffer already held when the text is the same.
    SharedText& assign(std::string_view text) {
        if (text.empty())
            m_text.reset();
        else if (view() != text)
            m_text = std::make_shared<const std::string>(text);
        return *this;
    }

    const std::string& str() const { return m_text ? *m_text : Empty(); }
    operator const std::string&() const { return str(); }
    std::string_view view() const { return str(); }
    bool empty() const { return !m_text; }
    std::size_t size() const { return str().size(); }

    bool operator==(const SharedText& other) const { return m_text == other.m_text || view() == other.view(); }
    bool operator==(std::string_view other) const { return view() == other; }
    bool operator==(const std::string& other) const { return view() == std::string_view(other); }
    bool operator==(const char* other) const { return view() == std::string_view(other); }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }

    std::shared_ptr<const std::string> m_text;
};

inline std::ostream& operator<<(std::ostream& stream, const SharedText& text) { return stream << text.view(); }
