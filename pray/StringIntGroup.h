#pragma once
// A chunk's named settings: integer tags and text tags, each keyed by a text
// (a key may name one of each). Stored as a tag block: the integer tags
// (count, then key length, key bytes and value each), then the text tags
// (count, then key length, key bytes, text length and text bytes each),
// every integer 32 bits little-endian, keys in byte order.
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>

#include "common/BasicException.h"

class StringIntGroup {
public:
    // A tag block that runs past the data holding it; nothing of it is kept.
    class TagBlockException : public BasicException {
    public:
        using BasicException::BasicException;
    };

    // The most records of either kind one block may hold. Real blocks hold
    // tens or hundreds; each record held costs many times its few bytes in
    // the file, so a block packed with small ones is refused, not believed.
    static constexpr std::int32_t kMostRecords = 1 << 16;

    StringIntGroup() = default;
    // Reads one tag block from the stream's position. A later record of a
    // key replaces an earlier one. Counts and lengths are checked against
    // the bytes that remain before anything is allocated for them; throws
    // TagBlockException when the block runs past its data or holds more
    // than kMostRecords records of a kind.
    explicit StringIntGroup(std::istream& stream);

    // True and value set when key is an integer tag; value untouched otherwise.
    bool GetInt(const std::string& key, std::int32_t& value) const;
    // True and value set when key is a text tag; value untouched otherwise.
    bool GetString(const std::string& key, std::string& value) const;
    void SetInt(const std::string& key, std::int32_t value) { m_integers[key] = value; }
    void SetString(const std::string& key, const std::string& value) { m_texts[key] = value; }

    void SaveToStream(std::ostream& stream) const;

private:
    std::map<std::string, std::int32_t> m_integers;
    std::map<std::string, std::string> m_texts;
};
