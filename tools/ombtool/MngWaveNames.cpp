#include "tools/ombtool/MngWaveNames.h"

#include <algorithm>

#include "common/AsciiCase.h"
#include "sound/MngLexer.h"

namespace ombtool {

std::vector<std::string> FindWaveNames(std::string_view script) {
    std::vector<std::string> names;
    MngLexer lexer(script);
    while (lexer.GetTokenType() != MngTokenType::End) {
        if (lexer.GetTokenType() != MngTokenType::Word || lexer.GetTokenText() != "Wave") {
            lexer.NextToken();
            continue;
        }
        lexer.NextToken();
        std::string name;
        // A Wave not followed by a name in parentheses names nothing; the
        // token that broke it off is looked at again.
        if (lexer.ParseNameArgument(name) != 0)
            continue;
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const std::string& other) { return EqualNoCaseAscii(other, name); });
        if (!known)
            names.push_back(std::move(name));
    }
    return names;
}

}  // namespace ombtool
