#pragma once
// Where a music script failed to parse, told as an author finds it: the
// parsers only say where they stopped, so the line, column and token there
// are worked out from the text.
#include <string>
#include <string_view>

class MngLexer;

namespace ombtool {

// "line L, column C: ..." for the failing lexer's current token.
std::string MngStopDescription(std::string_view text, const MngLexer& stopped);
// The same when only the lexer's position is known (just past the token the
// parser refused; at the end of the text that token may be the last one).
std::string MngStopDescription(std::string_view text, std::size_t position);

}  // namespace ombtool
