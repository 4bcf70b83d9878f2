/*
 * Takes one token per call from the stream, looking one character ahead with peek so that the
 * character ending a number or symbol stays for the next call. The stream's own state and the line
 * count are all that is kept between calls.
 */
#include "common/TextTokenizer.h"

namespace {

bool IsWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Printable characters other than space. Bytes above 127 count as printable,
// so a symbol written in UTF-8 stays one symbol (and is then refused whole).
bool IsSymbolCharacter(int c) { return (c >= 33 && c <= 126) || c >= 128; }

}  // namespace

int TextTokenizer::GetToken(std::string& token) {
    token.clear();

    while (m_stream.good()) {
        int c = m_stream.peek();
        if (c == std::char_traits<char>::eof())
            break;
        if (IsWhiteSpace(c)) {
            m_stream.get();
            if (c == '\n')
                ++m_lineCount;
        } else if (c == '#' || c == '*') {
            while ((c = m_stream.get()) != std::char_traits<char>::eof()) {
                if (c == '\n') {
                    ++m_lineCount;
                    break;
                }
            }
        } else {
            break;
        }
    }

    // The end is tested before other failures, because a comment without a line end leaves both
    // the eof and the fail bit set and still counts as a normal end.
    if (m_stream.eof())
        return EndOfInput;
    if (!m_stream.good())
        return Error;

    int type;
    int c = m_stream.peek();
    if (c == '"') {
        m_stream.get();
        type = QuotedString;
        for (;;) {
            c = m_stream.get();
            if (c == std::char_traits<char>::eof())
                break;  // the stream has failed: an unterminated string
            if (c == '"')
                break;
            // The line end is counted before the error is answered, because it has already been
            // taken from the stream.
            if (c == '\n') {
                ++m_lineCount;
                return Error;
            }
            if (c == '\\') {
                c = m_stream.get();
                switch (c) {
                case '"': token.push_back('"'); break;
                case '0': token.push_back('\0'); break;
                case '\\': token.push_back('\\'); break;
                case 'n': token.push_back('\n'); break;
                case 'r': token.push_back('\r'); break;
                case 't': token.push_back('\t'); break;
                default: return Error;
                }
                continue;
            }
            token.push_back(static_cast<char>(c));
        }
    } else if (c >= '0' && c <= '9') {
        type = Number;
        while ((c = m_stream.peek()) >= '0' && c <= '9')
            token.push_back(static_cast<char>(m_stream.get()));
    } else {
        type = Symbol;
        while (IsSymbolCharacter(c = m_stream.peek()) && c != std::char_traits<char>::eof())
            token.push_back(static_cast<char>(m_stream.get()));
    }

    // Peeking at the end sets only eof, so 42 as the last characters is still a Number and the
    // next call answers EndOfInput. Getting at the end also sets fail, which turns an unterminated
    // string into an Error.
    if (m_stream.fail())
        return Error;
    return type;
}
