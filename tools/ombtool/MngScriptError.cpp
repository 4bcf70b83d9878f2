/*
 * Turns the place where a music parser stopped into a line, column and token. Given only a
 * position, the text is read again by a fresh lexer until it gets there, and the overload taking a
 * lexer words the result.
 */
#include "tools/ombtool/MngScriptError.h"

#include <algorithm>

#include "sound/MngLexer.h"

namespace ombtool {

std::string MngStopDescription(std::string_view text, std::size_t position) {
    text = text.substr(0, text.find('\0'));
    MngLexer lexer(text);
    while (lexer.GetPosition() < position && lexer.GetTokenType() != MngTokenType::End)
        lexer.NextToken();
    return MngStopDescription(text, lexer);
}

std::string MngStopDescription(std::string_view text, const MngLexer& lexer) {
    text = text.substr(0, text.find('\0'));
    const std::size_t position = lexer.GetPosition();
    const std::string token = lexer.GetTokenText();
    // The lexer already stands past its token, so the token's start is searched for backwards from
    // there.
    std::size_t start = std::min(position, text.size());
    if (!token.empty()) {
        const std::size_t found = text.rfind(token, start);
        if (found != std::string_view::npos)
            start = found;
    }
    const std::size_t lineStart = start == 0 ? 0 : text.rfind('\n', start - 1) + 1;  // npos + 1 is 0
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n');
    std::string where = "line " + std::to_string(line) + ", column " + std::to_string(start - lineStart + 1) + ": ";
    if (lexer.GetTokenType() == MngTokenType::End)
        return where + "the script ends where more was expected";
    return where + "the script cannot go on at " + MngTokenTypeName(lexer.GetTokenType()) + " \"" + token + "\"";
}

}  // namespace ombtool
