#include "creature/body/BodyPartFiles.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/DirectoryTable.h"
#include "common/File.h"
#include "common/FileFunctions.h"
#include "platform/PathStatus.h"

namespace body_files {

namespace {

// The tables of attachment files read lately: every body build reads the
// same eighteen again. A table is used only while its file's stamp is the
// one it had when read, and only for a table of the same size.
class KeptTables {
public:
    static constexpr std::size_t kMostFiles = 1024;
    static constexpr std::int64_t kLargestFile = 65536;

    static KeptTables& Instance() {
        static KeptTables tables;
        return tables;
    }

    bool Find(const std::string& path, const platform::FileStamp& stamp, std::uint8_t* table, int size) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_tables.find(path);
        if (found == m_tables.end() || !found->second.stamp.SameFileState(stamp) ||
            found->second.rows.size() != static_cast<std::size_t>(size))
            return false;
        std::copy(found->second.rows.begin(), found->second.rows.end(), table);
        return true;
    }

    void Keep(const std::string& path, const platform::FileStamp& stamp, const std::uint8_t* table, int size) {
        if (stamp.size > kLargestFile || size <= 0)
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_tables.size() >= kMostFiles && m_tables.find(path) == m_tables.end())
            m_tables.clear();
        Table& kept = m_tables[path];
        kept.stamp = stamp;
        kept.rows.assign(table, table + size);
    }

private:
    struct Table {
        platform::FileStamp stamp;
        std::vector<std::uint8_t> rows;
    };
    std::mutex m_mutex;
    std::unordered_map<std::string, Table> m_tables;
};

// The table of the file; from no numbers when it is empty or cannot be read.
// The stamp (when stamped) was taken as the file was found, before the read:
// a change made meanwhile leaves the table kept under an older stamp than the
// file's.
void ReadAttachmentTable(const std::string& path, const platform::FileStamp& stamp, bool stamped, std::uint8_t* table,
                         int size) {
    if (stamped && KeptTables::Instance().Find(path, stamp, table, size))
        return;
    // Kept from file to file: a body build reads eighteen of them.
    thread_local std::string text;
    text.clear();
    try {
        File file;
        const std::int32_t length = file.Open(path);
        text.resize(static_cast<std::size_t>(length));
        const std::int32_t read = file.Read(text.data(), length);
        text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    } catch (const File::FileException&) {
        // An empty or unreadable file gives no numbers.
        text.clear();
        ParseAttachments(text, table, size);
        return;
    }
    ParseAttachments(text, table, size);
    if (stamped && stamp.settled && stamp.size == static_cast<std::int64_t>(text.size()))
        KeptTables::Instance().Keep(path, stamp, table, size);
}

}  // namespace

std::uint32_t FindSpriteToken(int part, int genus, int sex, int age, int variant) {
    return FindBodyPartToken(part, genus, sex, age, variant, "C16", IMAGES_DIR, false);
}

std::string TokenName(std::uint32_t token) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((token >> (8 * i)) & 0xFF);
        if (c == '\0')
            break;
        name += c;
    }
    return name;
}

std::string SpritePath(std::uint32_t token) { return BuildTokenFilePath(token, "C16", IMAGES_DIR, false); }

void ParseAttachments(const std::string& text, std::uint8_t* table, int size) {
    std::uint8_t last = 0;
    int filled = 0;
    std::size_t at = 0;
    while (filled < size && at < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[at])) && text[at] != '-') {
            ++at;
            continue;
        }
        const bool negative = text[at] == '-';
        if (negative)
            ++at;
        long value = 0;
        bool digits = false;
        // Long numbers saturate instead of overflowing.
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            if (value < 1000000)
                value = value * 10 + (text[at] - '0');
            ++at;
            digits = true;
        }
        if (!digits)
            continue;
        last = static_cast<std::uint8_t>(negative ? -value : value);
        table[filled++] = last;
    }
    for (; filled < size; ++filled)
        table[filled] = last;
}

void ReadAttachments(int part, int genus, int sex, int age, int variant, std::uint8_t* table, int size) {
    const std::uint32_t token = FindBodyPartToken(part, genus, sex, age, variant, "ATT", BODY_DATA_DIR, false);
    if (token != 0) {
        platform::FileStamp stamp;
        bool stamped = false;
        const std::string path = BuildTokenFilePath(token, "ATT", BODY_DATA_DIR, false, stamp, stamped);
        if (!stamped)
            stamped = platform::GetFileStamp(path, stamp);
        ReadAttachmentTable(path, stamp, stamped, table, size);
    } else
        ParseAttachments(std::string(), table, size);
}

}  // namespace body_files
