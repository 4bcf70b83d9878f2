#pragma once
// Case folding of ASCII letters only: names in scripts, catalogues and file
// lookups compare this way whatever the locale, and other bytes must match.
#include <string>
#include <string_view>

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds text in place (keeps its buffer, for callers that reuse one).
inline void LowerAsciiInPlace(std::string& text) {
    for (char& c : text)
        c = LowerAscii(c);
}

inline std::string LowerCaseAscii(std::string_view text) {
    std::string lower(text);
    LowerAsciiInPlace(lower);
    return lower;
}

inline bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}
