/*
 * Parses catalogue text into two maps, ids to strings and tags to the run of ids they cover, and
 * answers lookups through both. Ids are given out in reading order, so the strings of one tag are
 * consecutive and a lookup is the tag's first id plus an index. Directory, file and check reading
 * all end in ReadStream, which writes straight into the maps: when it throws, what it had stored
 * so far stays. Failures are reported as Catalogue::Err.
 */
#include "common/Catalogue.h"

#include "common/LocalisedFileSearch.h"
#include "common/TextFormat.h"
#include "common/TextTokenizer.h"

#include <fstream>
#include <limits>
#include <vector>

namespace {

// The formatted part of a catalogue error is at most 511 characters.
constexpr std::size_t kErrorTextLimit = 511;

// Does not return, so a caller needs no value or break after it.
template <class... A>
[[noreturn]] void Throw(const char* format, const A&... args) {
    throw Catalogue::Err(FormatTextLimited(kErrorTextLimit, format, args...));
}

// An array count as written: decimal digits, held at the largest int32 when
// longer, so that an absurd count is refused by the closing check.
std::int32_t ParseCount(const std::string& digits) {
    // The value is at most the largest int32 before each step, so ten times it plus 9 fits in 64
    // bits. "99999999999" comes back as 2147483647.
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

// The limit covers the text alone; the prefix comes on top of it.
Catalogue::Err::Err(const std::string& text) : BasicException("Catalogue Error: " + text.substr(0, kErrorTextLimit)) {}

Catalogue& theCatalogue() {
    static Catalogue catalogue;
    return catalogue;
}

// One counter serves all catalogues, so a number handed out here does not come up again.
std::uint64_t Catalogue::NewRevision() {
    static std::uint64_t last = 0;
    return ++last;
}

// m_nextId is left as it is: an id kept from before the clearing then finds no string instead of a
// different one.
void Catalogue::Clear() {
    m_revision = NewRevision();
    m_strings.clear();
    m_tags.clear();
}

// If this catalogue has used ids 0 to 41, the first string read into the new one gets 42.
Catalogue Catalogue::Successor() const {
    Catalogue next;
    next.m_nextId = m_nextId;
    return next;
}

// The first file that fails ends the loop; the files read before it stay in the maps.
void Catalogue::ReadDirectory(const std::string& directory, const std::string& language) {
    std::vector<std::string> names;
    if (!LocalisedFileSearch::FindFiles(directory, language, names, "*.catalogue"))
        Throw("CLE0002: Error reading directory \"%s\"", directory);
    for (const auto& name : names)
        ReadFile(name);
}

void Catalogue::ReadFile(const std::string& path) {
    // Binary mode, so that the tokenizer gets the bytes without line-end translation.
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file)
        Throw("CLE0003: Couldn't open \"%s\"", path);
    ReadStream(file, path);
}

void Catalogue::ReadStream(std::istream& stream, const std::string& path) {
    // Taken before any parsing, so a reading that throws halfway has changed the revision too.
    m_revision = NewRevision();
    TextTokenizer tokenizer(stream);
    std::string currentTag;
    bool haveTag = false;

    // Ends the open tag by counting the ids given out since it began: first id 10 and next id 13
    // make 3 strings. A plain TAG still holds -1 and takes that count; an ARRAY must have declared
    // the same number.
    auto closeTag = [&](const char* error) {
        if (!haveTag)
            return;
        TagInfo& info = m_tags[currentTag];
        const std::int32_t n = m_nextId - info.firstId;
        if (info.count != -1 && info.count != n)
            Throw(error, currentTag, path, tokenizer.GetLineCount());
        info.count = n;
        haveTag = false;
    };

    std::string token;
    std::int32_t strings = 0;
    for (;;) {
        const int type = tokenizer.GetToken(token);
        if (type == TextTokenizer::EndOfInput)
            break;
        switch (type) {
        case TextTokenizer::QuotedString:
            // Counted per call, so per file: 65536 strings are accepted and the next one is
            // refused.
            if (++strings > kMostStringsPerFile)
                Throw("CLE0018: More than %d strings (in \"%s\", line %d)", kMostStringsPerFile, path,
                      tokenizer.GetLineCount());
            // The largest int32 is refused as an id, which keeps the increment below from
            // overflowing.
            if (m_strings.count(m_nextId) != 0 || m_nextId == std::numeric_limits<std::int32_t>::max())
                Throw("CLE0004: String ID clash (id %d in \"%s\", line %d)", m_nextId, path, tokenizer.GetLineCount());
            m_strings.emplace(m_nextId, token);
            ++m_nextId;
            break;
        case TextTokenizer::Number:
            Throw("CLE0014: Unexpected number (in \"%s\", line %d)", path, tokenizer.GetLineCount());
        case TextTokenizer::Symbol: {
            // Kept now, because reading the tag's name overwrites token.
            const bool isArray = token == "ARRAY";
            if (!isArray && token != "TAG")
                Throw("CLE0008: Syntax error (\"%s\", line %d)", path, tokenizer.GetLineCount());
            // The previous tag is closed first, while currentTag still names it.
            closeTag("CLE0011: Number of strings doesn't match array count (tag %s in \"%s\", line %d)");
            if (tokenizer.GetToken(token) != TextTokenizer::QuotedString)
                Throw("CLE0005: Expecting string (in \"%s\", line %d)", path, tokenizer.GetLineCount());
            // The map is shared by all files read since the last Clear, so a tag repeated in
            // another file clashes as well.
            if (m_tags.count(token) != 0)
                Throw("CLE0006: Tag identifier clash (tag %s in \"%s\", line %d)", token, path,
                      tokenizer.GetLineCount());
            currentTag = token;
            // The tag starts at the id the next string will get; -1 marks the count as open.
            m_tags[currentTag] = TagInfo{m_nextId, -1};
            haveTag = true;
            if (isArray) {
                if (tokenizer.GetToken(token) != TextTokenizer::Number)
                    Throw("CLE0007: Expecting number (in \"%s\", line %d)", path, tokenizer.GetLineCount());
                m_tags[currentTag].count = ParseCount(token);
            }
            break;
        }
        default: Throw("CLE0009: Error parsing file (\"%s\", line %d)", path, tokenizer.GetLineCount());
        }
    }
    // No keyword follows the last tag, so the end of input closes it, with an error number of its
    // own.
    closeTag("CLE0010: Number of strings doesn't match array count (tag %s in \"%s\", line %d)");
}

// The scratch catalogue starts empty at id 0, so a tag clash is found only within this text, not
// with tags loaded elsewhere.
void Catalogue::Check(std::istream& stream, const std::string& path) {
    Catalogue scratch;
    scratch.ReadStream(stream, path);
}

const char* Catalogue::Get(const std::string& tag, int index) const {
    // Throws for an unknown tag, so the find on the next line has an entry to read.
    const std::int32_t first = GetTagFirstId(tag);
    const std::int32_t count = m_tags.find(tag)->second.count;
    // -1 can remain when reading failed inside the tag.
    if (count == -1)
        Throw("CLE0013: Internal catalogue error, unexpected -1");
    if (index < 0 || index >= count)
        Throw("CLE0012: Index %d out of range 0 to %d for tag %s", index, count - 1, tag);
    return GetStringById(static_cast<std::int32_t>(static_cast<std::int64_t>(first) + index));
}

// The pointer leads into the map's own string. Adding other strings to a std::map does not move
// it.
const char* Catalogue::GetStringById(std::int32_t id) const {
    auto it = m_strings.find(id);
    if (it == m_strings.end())
        Throw("CLE0017: Couldn't find string <%d>", id);
    return it->second.c_str();
}

std::int32_t Catalogue::GetTagFirstId(const std::string& tag) const {
    auto it = m_tags.find(tag);
    if (it == m_tags.end())
        Throw("CLE0016: Couldn't find Tag \"%s\"", tag);
    return it->second.firstId;
}

std::int32_t Catalogue::GetTagCount(const std::string& tag) const {
    auto it = m_tags.find(tag);
    if (it == m_tags.end())
        Throw("CLE0015: Couldn't find Tag \"%s\"", tag);
    return it->second.count;
}

// For stub "Help" and 2 13 5 the order is "Help 2 13 5", "Help 2 13 0", "Help 2 0 0". "Help 0 0 0"
// is not tried unless family is 0.
std::string FindClassifierTag(int family, int genus, int species, const std::string& stub) {
    const std::string candidates[] = {
        stub + " " + std::to_string(family) + " " + std::to_string(genus) + " " + std::to_string(species),
        stub + " " + std::to_string(family) + " " + std::to_string(genus) + " 0",
        stub + " " + std::to_string(family) + " 0 0",
    };
    for (const auto& tag : candidates)
        if (theCatalogue().TagPresent(tag))
            return tag;
    return {};
}
