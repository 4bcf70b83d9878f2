#include "pray/StringIntGroup.h"

#include "common/LittleEndian.h"

#include <algorithm>
#include <limits>

namespace {

// The smallest record of either kind: a length and a value, or two lengths.
constexpr std::int64_t kSmallestRecord = 8;

// Texts are read in pieces of this size, so that a stream whose length is
// unknown can never make a buffer larger than what it holds.
constexpr std::size_t kReadPiece = 64 * 1024;

// Reads from a stream while keeping count of the bytes it still holds.
class TagBlockReader {
public:
    explicit TagBlockReader(std::istream& stream) : m_stream(stream) {
        const std::istream::pos_type here = stream.tellg();
        if (here != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
            const std::istream::pos_type end = stream.tellg();
            stream.seekg(here);
            if (end != std::istream::pos_type(-1))
                m_remaining = static_cast<std::int64_t>(end - here);
        }
        stream.clear(stream.rdstate() & ~std::ios::eofbit);
    }

    std::int32_t ReadInt() {
        unsigned char bytes[4];
        Take(4);
        if (!m_stream.read(reinterpret_cast<char*>(bytes), 4))
            Refuse();
        return static_cast<std::int32_t>(GetU32(bytes));
    }

    // A count of records that must each take at least kSmallestRecord bytes,
    // kMostRecords at most.
    std::int32_t ReadCount() {
        const std::int32_t count = ReadInt();
        if (count > 0 && std::int64_t(count) * kSmallestRecord > m_remaining)
            Refuse();
        if (count > StringIntGroup::kMostRecords)
            Refuse("StringIntGroup::StringIntGroup - the tag block holds more records than a block may");
        return count;
    }

    // A length, then that many bytes (none for a length of 0 or below).
    std::string ReadText() {
        const std::int32_t length = ReadInt();
        std::string text;
        if (length <= 0)
            return text;
        Take(length);
        std::size_t left = static_cast<std::size_t>(length);
        while (left > 0) {
            const std::size_t piece = std::min(left, kReadPiece);
            const std::size_t at = text.size();
            text.resize(at + piece);
            if (!m_stream.read(text.data() + at, static_cast<std::streamsize>(piece)))
                Refuse();
            left -= piece;
        }
        return text;
    }

private:
    void Take(std::int64_t count) {
        if (count > m_remaining)
            Refuse();
        m_remaining -= count;
    }

    [[noreturn]] static void Refuse(
        const char* why = "StringIntGroup::StringIntGroup - the tag block runs past the end of its data") {
        throw StringIntGroup::TagBlockException(why);
    }

    std::istream& m_stream;
    std::int64_t m_remaining = std::numeric_limits<std::int64_t>::max();
};

void WriteInt(std::ostream& stream, std::int32_t value) {
    unsigned char bytes[4];
    PutU32(bytes, static_cast<std::uint32_t>(value));
    stream.write(reinterpret_cast<const char*>(bytes), 4);
}

void WriteText(std::ostream& stream, const std::string& text) {
    WriteInt(stream, static_cast<std::int32_t>(text.size()));
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

StringIntGroup::StringIntGroup(std::istream& stream) {
    TagBlockReader reader(stream);
    const std::int32_t integers = reader.ReadCount();
    for (std::int32_t i = 0; i < integers; ++i) {
        std::string key = reader.ReadText();
        m_integers[std::move(key)] = reader.ReadInt();
    }
    const std::int32_t texts = reader.ReadCount();
    for (std::int32_t i = 0; i < texts; ++i) {
        std::string key = reader.ReadText();
        m_texts[std::move(key)] = reader.ReadText();
    }
}

bool StringIntGroup::GetInt(const std::string& key, std::int32_t& value) const {
    const auto found = m_integers.find(key);
    if (found == m_integers.end())
        return false;
    value = found->second;
    return true;
}

bool StringIntGroup::GetString(const std::string& key, std::string& value) const {
    const auto found = m_texts.find(key);
    if (found == m_texts.end())
        return false;
    value = found->second;
    return true;
}

void StringIntGroup::SaveToStream(std::ostream& stream) const {
    WriteInt(stream, static_cast<std::int32_t>(m_integers.size()));
    for (const auto& [key, value] : m_integers) {
        WriteText(stream, key);
        WriteInt(stream, value);
    }
    WriteInt(stream, static_cast<std::int32_t>(m_texts.size()));
    for (const auto& [key, text] : m_texts) {
        WriteText(stream, key);
        WriteText(stream, text);
    }
}
