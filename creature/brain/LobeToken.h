#pragma once
// Lobes are named by four letters held in one int, the first letter in the
// low byte.
#include <string>
#include <string_view>

inline std::string TokenText(int token) {
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((static_cast<unsigned>(token) >> (8 * i)) & 0xFF);
    return text;
}

// The token of the first four letters of text (missing letters are 0).
inline int TokenOf(std::string_view text) {
    unsigned token = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i)
        token |= static_cast<unsigned>(static_cast<unsigned char>(text[i])) << (8 * i);
    return static_cast<int>(token);
}
