/*
 * Reads a variable's declaration in one forward pass: each token is checked before the lexer moves
 * past it, so a failure needs no stepping back.
 */
#include "sound/MusicVariable.h"

#include "sound/MngLexer.h"

namespace {

// Steps past a token of the expected type; 1 when the current one is another.
int ExpectInVariable(MngLexer& lexer, MngTokenType type) {
    if (lexer.GetTokenType() != type)
        return 1;
    lexer.NextToken();
    return 0;
}

}  // namespace

int MusicVariable::Parse(MngLexer& lexer) {
    if (lexer.GetTokenType() != MngTokenType::Word || lexer.GetTokenText() != "Variable")
        return 1;
    lexer.NextToken();
    if (ExpectInVariable(lexer, MngTokenType::OpenParen) != 0)
        return 1;
    if (lexer.GetTokenType() != MngTokenType::Word)
        return 1;
    SetName(lexer.GetTokenText());
    lexer.NextToken();
    if (ExpectInVariable(lexer, MngTokenType::Comma) != 0)
        return 1;
    if (lexer.GetTokenType() != MngTokenType::Number)
        return 1;
    // Both copies take the declared number, because Reset restores m_value from m_initialValue
    // after statements have overwritten it.
    m_value = m_initialValue = lexer.GetTokenNumber();
    lexer.NextToken();
    return ExpectInVariable(lexer, MngTokenType::CloseParen);
}
