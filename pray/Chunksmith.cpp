/*
 * Turns a text of items into chunks appended to a resource file, reading one token ahead. The
 * constructor runs Build, which takes the leading language string, sets up the PrayManager and
 * then loops over the items. The readers share kind and token by reference, and each item or tag
 * reader must leave them on the first token after what it consumed, because the loop examines that
 * token next. An inline chunk is written as soon as its file is read, while a group gathers tags
 * in m_group until a symbol or the end of the source closes it. The first failure stops the build,
 * and nothing here takes back chunks appended before it.
 */
#include "pray/Chunksmith.h"

#include "common/FilePath.h"
#include "pray/PrayFileHandle.h"
#include "pray/PrayManager.h"

#include <exception>
#include <fstream>
#include <limits>

namespace {

constexpr const char* kStartLine = "Embedded Chunksmith now processing...";
constexpr const char* kCannotOpenFile = "Oh dear, couldn't open the file :(";
constexpr const char* kChunkAddFailed =
    "Erkleroo, excepted during chunk add :( (Some day I'll put some better error routines in :)";
constexpr const char* kGroupAddFailed =
    "Erkleroo, excepted during group add :( (Some day I'll put some better error routines in :)";
constexpr const char* kCommentOpen = "(-";
constexpr const char* kCommentClose = "-)";
constexpr std::size_t kChunkTypeLength = 4;

// The kind is compared as well as the text, so a quoted string containing just "(-" is not taken
// for the start of a comment.
bool IsSymbol(int kind, const std::string& token, const char* text) {
    return kind == TextTokenizer::Symbol && token == text;
}

// A symbol that holds nothing: the tokenizer stopped at a control character
// and will stop there again, so it can only end the build.
bool IsEmptySymbol(int kind, const std::string& token) { return kind == TextTokenizer::Symbol && token.empty(); }

// The digits as a 32-bit value, wrapping modulo 2^32 when larger.
std::int32_t NumberValue(const std::string& digits) {
    // Unsigned arithmetic makes the wrap well defined, where a signed overflow would not be:
    // 4294967297 leaves 1.
    std::uint32_t value = 0;
    for (char digit : digits)
        value = value * 10u + static_cast<std::uint32_t>(digit - '0');
    // Values from 2^31 upwards turn negative: 4294967295 becomes -1.
    return static_cast<std::int32_t>(value);
}

}  // namespace

Chunksmith::Chunksmith(const std::string& sourcePath, const std::string& outputPath, const std::string& baseFolder,
                       DataFiles dataFiles)
    : m_outputPath(outputPath), m_baseFolder(baseFolder), m_dataFiles(dataFiles) {
    m_log << kStartLine << '\n';
    success = Build(sourcePath);
    m_manager = nullptr;  // both lived only for the build
    m_source = nullptr;
    // The end marker is written only on success and before the log is copied, so logText includes
    // it.
    if (success)
        m_log << "\n\n***END***\n";
    logText = m_log.str();
}

// An unknown kind gives an empty string, never null, so the result can go straight into the log.
const char* Chunksmith::TokenTypeName(int kind) {
    switch (kind) {
    case TextTokenizer::EndOfInput: return "End of File";
    case TextTokenizer::Error: return "***LEXER ERROR***";
    case TextTokenizer::QuotedString: return "Quoted String";
    case TextTokenizer::Number: return "Numerical Value";
    case TextTokenizer::Symbol: return "Symbol or keyword";
    default: return "";
    }
}

// Only compares and logs; it does not advance the tokenizer, so the caller still holds the
// offending token.
bool Chunksmith::Expect(int got, const std::string& token, int expected, std::int32_t line) {
    if (got == expected)
        return true;
    m_log << "Error on line " << line << ". Expecting " << TokenTypeName(expected) << ", got " << TokenTypeName(got)
          << " (" << token << ")\n";
    return false;
}

bool Chunksmith::SkipComments(int& kind, std::string& token, TextTokenizer& tokenizer) {
    // The outer loop handles comments that follow one another directly. Comments do not nest: in
    // "(- a (- b -)" the single closing mark ends the whole comment.
    while (IsSymbol(kind, token, kCommentOpen)) {
        do {
            kind = tokenizer.GetToken(token);
            // A stream that fails without reaching its end keeps answering
            // errors: that ends the comment as the end of the file would.
            const bool broken = kind == TextTokenizer::Error && m_source && m_source->fail() && !m_source->eof();
            // An error token from a stream that still works does not end the comment; the loop
            // just reads on. The null test on m_source matters because this method is public and
            // the pointer is set only during a build.
            if (kind == TextTokenizer::EndOfInput || broken) {
                m_log << "Unexpected end of file processing comment :(\n";
                return false;
            }
            // Without this test the loop would never finish, as the closing mark could not be
            // reached.
            if (IsEmptySymbol(kind, token)) {
                m_log << "Error on line " << tokenizer.GetLineCount() << ". Unreadable character in a comment\n";
                return false;
            }
        } while (!IsSymbol(kind, token, kCommentClose));
        // Steps past the closing mark, so the caller gets the first token after the comment.
        kind = tokenizer.GetToken(token);
    }
    return true;
}

// Used where an item needs its next part. The plain GetToken calls at the end of an item or tag
// leave comments to Build's loop, which skips them itself.
bool Chunksmith::NextToken(int& kind, std::string& token, TextTokenizer& tokenizer) {
    kind = tokenizer.GetToken(token);
    return SkipComments(kind, token, tokenizer);
}

bool Chunksmith::Build(const std::string& sourcePath) {
    std::ifstream source;
    const std::string resolved = PrayFileHandle::Resolve(sourcePath);
    // A path refused here leaves the stream unopened, and it is then treated just like a failed
    // open.
    if (!PrayFileHandle::IsOtherThanRegularFile(resolved))
        source.open(resolved, std::ios::in | std::ios::binary);
    // There is no message of its own for a missing source: the first Expect reports that it wanted
    // a quoted string and got a lexer error, and the build fails.
    if (!source.is_open())
        source.setstate(std::ios::failbit);  // the tokenizer answers its error token
    // Lets SkipComments tell a broken stream from a merely unreadable token.
    m_source = &source;
    TextTokenizer tokenizer(source);

    int kind;
    std::string token;
    if (!NextToken(kind, token, tokenizer) ||
        !Expect(kind, token, TextTokenizer::QuotedString, tokenizer.GetLineCount()))
        return false;
    // AppendChunk reaches this local object through m_manager, so it must exist before the first
    // item is read and is gone once Build returns.
    PrayManager manager(token);
    m_manager = &manager;
    kind = tokenizer.GetToken(token);

    bool inGroup = false;
    for (;;) {
        // A group still open at the end of the source is written here. A source with nothing after
        // its language string succeeds without adding a chunk.
        if (kind == TextTokenizer::EndOfInput)
            return !inGroup || FinishGroup();
        if (!SkipComments(kind, token, tokenizer))
            return false;
        if (kind == TextTokenizer::EndOfInput)
            continue;  // a comment closed the source

        const std::int32_t line = tokenizer.GetLineCount();
        if (inGroup) {
            // Any symbol closes the group, even a misspelt keyword, so the group is already
            // appended when the next pass reports the bad word.
            if (kind == TextTokenizer::Symbol) {
                // The next item's keyword ends the group; it is examined again.
                if (!FinishGroup())
                    return false;
                inGroup = false;
            } else if (kind == TextTokenizer::QuotedString) {
                if (!ReadTag(kind, token, tokenizer))
                    return false;
            } else {
                m_log << "Error on line " << line << ". Expecting a Quoted String key or the next item, got "
                      << TokenTypeName(kind) << " (" << token << ")\n";
                return false;
            }
            continue;
        }

        if (!Expect(kind, token, TextTokenizer::Symbol, line))
            return false;
        if (token == "inline") {
            if (!ReadInline(kind, token, tokenizer))
                return false;
        } else if (token == "group") {
            m_log << "Please wait, preparing StringIntGroup chunk...\n";
            if (!ReadTypeAndName(kind, token, tokenizer))
                return false;
            kind = tokenizer.GetToken(token);
            // Nothing is written yet: the type and name wait in members while later passes collect
            // the tags. The group must therefore be finished before another header replaces them.
            // A group without tags still makes a chunk.
            inGroup = true;
        } else if (token.empty()) {
            m_log << "Error on line " << line << ". Unreadable character where an item should begin\n";
            return false;
        } else {
            m_log << "Error on line " << line << ". Expecting inline or group, got Symbol or keyword (" << token
                  << ")\n";
            return false;
        }
    }
}

bool Chunksmith::ReadTypeAndName(int& kind, std::string& token, TextTokenizer& tokenizer) {
    if (!NextToken(kind, token, tokenizer) || !Expect(kind, token, TextTokenizer::Symbol, tokenizer.GetLineCount()))
        return false;
    // The length is counted in bytes and must be exactly four; a type of three or five letters
    // ends the build.
    if (token.size() != kChunkTypeLength) {
        m_log << "Expecting chunk symbol type. It was not four chars. Chunksmith aborting.\n"
              << "Offending token was " << token << " on line " << tokenizer.GetLineCount() << '\n';
        return false;
    }
    // Copied now because the next read overwrites token with the chunk's name.
    m_chunkType = token;
    if (!NextToken(kind, token, tokenizer) ||
        !Expect(kind, token, TextTokenizer::QuotedString, tokenizer.GetLineCount()))
        return false;
    m_chunkName = token;
    m_log << "Chunk is of type: " << m_chunkType << " and is called " << m_chunkName << '\n';
    return true;
}

bool Chunksmith::ReadInline(int& kind, std::string& token, TextTokenizer& tokenizer) {
    m_log << "Parsing inline chunk...\n";
    if (!ReadTypeAndName(kind, token, tokenizer))
        return false;
    if (!NextToken(kind, token, tokenizer) ||
        !Expect(kind, token, TextTokenizer::QuotedString, tokenizer.GetLineCount()))
        return false;
    m_log << "The data for the inline chunk comes from " << token << '\n';
    std::string data;
    // The file is read in full before anything is appended, so an unreadable one adds no chunk. A
    // name refused by the folder rule logs its own line first and then this one too.
    if (!ReadDataFile(token, data)) {
        m_log << kCannotOpenFile << '\n';
        return false;
    }
    if (!AppendChunk(data, kChunkAddFailed))
        return false;
    kind = tokenizer.GetToken(token);
    return true;
}

bool Chunksmith::ReadTag(int& kind, std::string& token, TextTokenizer& tokenizer) {
    // The key is copied because reading the value reuses token.
    const std::string key = token;
    if (!NextToken(kind, token, tokenizer))
        return false;
    switch (kind) {
    case TextTokenizer::QuotedString: m_group.SetString(key, token); break;
    case TextTokenizer::Number: m_group.SetInt(key, NumberValue(token)); break;
    case TextTokenizer::Symbol: {
        // "@" makes the tag's value the content of the file named next, stored as a string under
        // the same key.
        if (token != "@") {
            m_log << "The only valid symbol in this context is \"@\". Error on line " << tokenizer.GetLineCount()
                  << '\n';
            return false;
        }
        if (!NextToken(kind, token, tokenizer) ||
            !Expect(kind, token, TextTokenizer::QuotedString, tokenizer.GetLineCount()))
            return false;
        m_log << "Trying to add a file mapping to " << token << '\n';
        std::string content;
        if (!ReadDataFile(token, content)) {
            m_log << kCannotOpenFile << '\n';
            return false;
        }
        m_group.SetString(key, content);
        break;
    }
    default:
        m_log << "Expecting number,symbol or string. Error on line " << tokenizer.GetLineCount() << '\n';
        return false;
    }
    kind = tokenizer.GetToken(token);
    return true;
}

bool Chunksmith::FinishGroup() {
    std::ostringstream block(std::ios::out | std::ios::binary);
    m_group.SaveToStream(block);
    // The tags are already serialised in block, so the group can be emptied for the next one.
    // Without this, its tags would carry over into the following group.
    m_group = StringIntGroup();
    return AppendChunk(block.str(), kGroupAddFailed);
}

bool Chunksmith::AppendChunk(const std::string& data, const char* failureLine) {
    try {
        // Uses the type and name left by the latest ReadTypeAndName, so each item must be appended
        // before the next header is read. The final true asks for compression.
        m_manager->AddChunkToFile(m_chunkName, m_chunkType, m_outputPath, static_cast<std::int32_t>(data.size()),
                                  data.data(), true);
    } catch (const std::exception& e) {
        // Only a standard exception carries a text to keep; anything else thrown leaves
        // appendError as it was, and the log line alone tells of the failure.
        appendError = e.what();
        m_log << failureLine << '\n';
        return false;
    } catch (...) {
        // Whatever went wrong, the build stops with this one line.
        m_log << failureLine << '\n';
        return false;
    }
    return true;
}

std::string Chunksmith::Locate(const std::string& path) const {
    if (m_baseFolder.empty() || (!path.empty() && path[0] == '/'))
        return path;
    // The test above ensures that the folder is not empty, which back() requires. Both "data" and
    // "data/" with "a.txt" give "data/a.txt".
    return m_baseFolder.back() == '/' ? m_baseFolder + path : m_baseFolder + '/' + path;
}

// The name is judged as written, before Locate joins it to the folder. A refusal returns false
// like a failed read, so callers handle both the same way.
bool Chunksmith::ReadDataFile(const std::string& path, std::string& content) {
    // An empty name would name the folder itself.
    if (m_dataFiles == DataFiles::InsideBaseFolder && (path.empty() || !StaysInFolder(path))) {
        m_log << "Only files inside the source's folder may be read: " << path << '\n';
        return false;
    }
    // A chunk's size is a 32-bit count.
    return ReadWholeFile(Locate(path), content, std::numeric_limits<std::int32_t>::max());
}
