// ombtool mng tokens FILE: the tokens the music engine reads from FILE, one a
// line up to and including End: the type, a tab and the text (bytes outside
// "!".."~" and backslashes as \xNN), and for a Number a tab and its value.
#include <cstdio>

#include "sound/MngLexer.h"
#include "tools/ombtool/MngSubcommand.h"

namespace ombtool {

static int Tokens(const std::vector<std::string>& args);
static const Subcommand kTokens{"tokens", "mng tokens FILE", Tokens};
static MngSubcommandRegistrar tokensCommand(kTokens);

static std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= '!' && byte <= '~' && byte != '\\') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

static int Tokens(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return UsageError(kTokens);
    std::string bytes, why;
    if (!ReadFileBytes(args[0], FileKind::Script, bytes, why))
        return MngError(why);
    MngLexer lexer{std::string_view(bytes)};
    for (;;) {
        std::printf("%s\t%s", MngTokenTypeName(lexer.GetTokenType()), Escaped(lexer.GetTokenText()).c_str());
        if (lexer.GetTokenType() == MngTokenType::Number)
            std::printf("\t%g", static_cast<double>(lexer.GetTokenNumber()));
        std::printf("\n");
        if (lexer.GetTokenType() == MngTokenType::End)
            return kOk;
        lexer.NextToken();
    }
}

}  // namespace ombtool
