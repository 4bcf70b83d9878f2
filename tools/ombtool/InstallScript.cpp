/*
 * Cuts an installer file into the pieces that are compiled one by one, in file order. LineReader
 * hands out trimmed lines together with their file offsets, SplitInstallScript sorts them by their
 * first letters into event scripts and install parts, and Append joins them into a piece's text
 * while noting where each came from. FileOffset later reads those notes backwards, so they must
 * stay in the order the text was joined.
 */
#include "tools/ombtool/InstallScript.h"

#include <algorithm>
#include <sstream>

#include "skiv/RequestManager.h"

namespace ombtool {

namespace {

// Only the start is compared, so a word that merely begins with scrp or endm counts too; a line
// shorter than word never matches.
bool BeginsWith(const std::string& line, const char* word) {
    return line.compare(0, std::char_traits<char>::length(word), word) == 0;
}

// The installer's line reader over the file's bytes: white space before a
// line is passed over, and a CR before the line feed dropped.
class LineReader {
public:
    // Keeps a reference, so file must outlive the reader.
    explicit LineReader(const std::string& file) : m_file(file) {}

    // Blank lines are swallowed with the white space, so a line handed out is never empty. At the
    // end of the file line keeps its old text.
    bool Next(std::string& line) {
        while (m_at < m_file.size() &&
               (m_file[m_at] == '\t' || m_file[m_at] == '\n' || m_file[m_at] == '\r' || m_file[m_at] == ' '))
            ++m_at;
        if (m_at >= m_file.size())
            return false;
        m_lineStart = m_at;
        std::size_t end = m_file.find('\n', m_at);
        if (end == std::string::npos)
            end = m_file.size();
        line = m_file.substr(m_at, end - m_at);
        m_at = end < m_file.size() ? end + 1 : end;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

    std::size_t LineStart() const { return m_lineStart; }

private:
    const std::string& m_file;
    std::size_t m_at = 0;
    std::size_t m_lineStart = 0;
};

void Append(InstallPiece& piece, const std::string& line, std::size_t fileOffset) {
    // Recorded before the text grows, so textOffset is where this line will begin.
    piece.lines.push_back({piece.text.size(), fileOffset, line.size()});
    piece.text += line + " ";
}

}  // namespace

std::size_t InstallPiece::FileOffset(std::size_t textPosition) const {
    std::size_t offset = 0;
    for (const Line& line : lines) {
        // Later lines start further on, so the last one not past the position wins. For "inst" at
        // file offset 0 and "setv" at 7, position 6 lies in the second line, which starts at 5,
        // and gives 7 + 1 = 8.
        if (line.textOffset > textPosition)
            break;
        offset = line.fileOffset + std::min(textPosition - line.textOffset, line.length);
    }
    return offset;
}

bool IsInstallScript(const std::string& file) {
    LineReader reader(file);
    for (std::string line; reader.Next(line);)
        if (BeginsWith(line, "scrp") || BeginsWith(line, "iscr") || BeginsWith(line, "rscr") ||
            BeginsWith(line, "endm"))
            return true;
    return false;
}

std::vector<InstallPiece> SplitInstallScript(const std::string& file) {
    std::vector<InstallPiece> pieces;
    LineReader reader(file);
    std::string line;
    bool haveLine = reader.Next(line);
    // While haveLine is true, line holds a line not yet dealt with.
    while (haveLine) {
        if (BeginsWith(line, "scrp")) {
            InstallPiece piece;
            piece.isEventScript = true;
            std::istringstream words(line);
            std::string word, numbers[4];
            words >> word >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3];
            for (int i = 0; i < 4; ++i)
                piece.classifier[static_cast<std::size_t>(i)] = RequestManager::LeadingNumber(numbers[i]);
            // Here only endm or the end of the file closes the piece.
            while (reader.Next(line) && !BeginsWith(line, "endm"))
                if (!BeginsWith(line, "*"))
                    Append(piece, line, reader.LineStart());
            pieces.push_back(std::move(piece));
            haveLine = reader.Next(line);
        } else if (BeginsWith(line, "rscr")) {
            break;
        } else if (BeginsWith(line, "iscr") || BeginsWith(line, "*")) {
            haveLine = reader.Next(line);
        } else {
            InstallPiece piece;
            if (!BeginsWith(line, "endm"))
                Append(piece, line, reader.LineStart());
            bool atEnd = false;
            while (!BeginsWith(line, "endm") && !BeginsWith(line, "scrp") && !BeginsWith(line, "rscr")) {
                if (!reader.Next(line)) {
                    // Next left the old line in place, so the end needs a flag of its own.
                    atEnd = true;
                    break;
                }
                if (!BeginsWith(line, "endm") && !BeginsWith(line, "scrp") && !BeginsWith(line, "*") &&
                    !BeginsWith(line, "rscr"))
                    Append(piece, line, reader.LineStart());
            }
            pieces.push_back(std::move(piece));
            // An endm is used up here, whereas scrp or rscr stays in line for the outer loop to
            // judge.
            if (atEnd)
                haveLine = false;
            else if (!BeginsWith(line, "scrp") && !BeginsWith(line, "rscr"))
                haveLine = reader.Next(line);
        }
    }
    return pieces;
}

}  // namespace ombtool
