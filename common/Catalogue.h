#pragma once
// The table of localised texts, looked up by tag and index. It is filled from
// the "*.catalogue" files of the game's Catalogue directory (one language
// variant of each) and then from the current world's copy of that directory.
#include "common/BasicException.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>

class Catalogue {
public:
    // Every failure of loading or lookup: "Catalogue Error: " and a CLE text.
    class Err : public BasicException {
    public:
        explicit Err(const std::string& text);
    };

    // The most strings one catalogue file may hold. Real files hold
    // hundreds; each string held costs many times the few bytes of an empty
    // one in the file, and a catalogue may come from a download.
    static constexpr std::int32_t kMostStringsPerFile = 1 << 16;

    struct TagInfo {
        std::int32_t firstId = 0;
        std::int32_t count = -1;  // -1 while the tag is being read
    };

    // Empties both maps; ids keep growing across loadings.
    void Clear();
    // An empty catalogue whose ids go on from this one's: a loading read
    // into it replaces this one only once it has been read whole.
    Catalogue Successor() const;

    // Reads the language variant of every "*.catalogue" file of directory.
    void ReadDirectory(const std::string& directory, const std::string& language);

    // Parses one catalogue file.
    void ReadFile(const std::string& path);

    // Parses catalogue text from stream; path is only quoted in messages.
    void ReadStream(std::istream& stream, const std::string& path);

    // Parses catalogue text as a file of its own would be read, into no
    // catalogue: throws the Err that reading it would.
    static void Check(std::istream& stream, const std::string& path);

    // Lookups. The text returned stays valid until the next Clear and ends at
    // the first zero character of the string.
    const char* Get(const std::string& tag, int index) const;
    const char* GetStringById(std::int32_t id) const;
    std::int32_t GetTagFirstId(const std::string& tag) const;
    std::int32_t GetTagCount(const std::string& tag) const;
    bool TagPresent(const std::string& tag) const { return m_tags.count(tag) != 0; }
    // Changes whenever the texts may have changed, and is never the same for
    // two catalogues: a text looked up once stays right while it is equal.
    std::uint64_t GetRevision() const { return m_revision; }

private:
    static std::uint64_t NewRevision();

    std::int32_t m_nextId = 0;
    std::uint64_t m_revision = NewRevision();
    std::map<std::int32_t, std::string> m_strings;
    std::map<std::string, TagInfo> m_tags;
};

// The one catalogue of the program, made on first use.
Catalogue& theCatalogue();

// The most specific tag of theCatalogue() for the classifier: stub + " F G S",
// then " F G 0", then " F 0 0"; an empty text when none exists.
std::string FindClassifierTag(int family, int genus, int species, const std::string& stub);
