#include "platform/RegistryStore.h"

#include "platform/DurableFiles.h"
#include "platform/FileLock.h"
#include "platform/PathStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char kSzPrefix[] = "sz:";
const char kDwordPrefix[] = "dword:";

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// "Software\Quenlore Technology\X\" names the same key as its form without
// the trailing backslash.
std::string NormaliseKey(std::string key) {
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    return key;
}

enum class LineKind { Other, Section, Value };
enum class ValueType { Sz, Dword };

struct Line {
    std::string raw;
    LineKind kind = LineKind::Other;
    std::string key;   // Section: the key path
    std::string name;  // Value: the value name
    ValueType type = ValueType::Sz;
    std::string text;
    std::uint32_t number = 0;
};

bool ParseHex(const std::string& digits, std::uint32_t& out) {
    if (digits.empty() || digits.size() > 8)
        return false;
    std::uint32_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    out = v;
    return true;
}

Line ParseLine(const std::string& raw) {
    Line line;
    line.raw = raw;
    if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
        line.kind = LineKind::Section;
        line.key = NormaliseKey(raw.substr(1, raw.size() - 2));
        return line;
    }
    if (raw.empty() || raw.front() != '"')
        return line;
    // The quoted name runs to the first quote that is not escaped.
    std::size_t i = 1;
    while (i < raw.size() && raw[i] != '"') {
        if (raw[i] == '\\')
            ++i;
        ++i;
    }
    if (i >= raw.size())
        return line;
    std::string name;
    if (!RegistryStore::UnescapeText(raw.substr(1, i - 1), name))
        return line;
    std::string rest = raw.substr(i + 1);
    if (rest.empty() || rest[0] != '=')
        return line;
    rest.erase(0, 1);
    if (rest.compare(0, sizeof kSzPrefix - 1, kSzPrefix) == 0) {
        if (!RegistryStore::UnescapeText(rest.substr(sizeof kSzPrefix - 1), line.text))
            return line;
        line.type = ValueType::Sz;
    } else if (rest.compare(0, sizeof kDwordPrefix - 1, kDwordPrefix) == 0) {
        if (!ParseHex(rest.substr(sizeof kDwordPrefix - 1), line.number))
            return line;
        line.type = ValueType::Dword;
    } else {
        return line;
    }
    line.kind = LineKind::Value;
    line.name = std::move(name);
    return line;
}

enum class ReadResult { Ok, Missing, Failed };

// The whole store as lines, and its length in bytes; a missing store is an
// empty one.
ReadResult ReadLines(const std::string& path, std::vector<Line>& lines, std::int64_t& size) {
    lines.clear();
    size = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    std::string content;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    size = static_cast<std::int64_t>(content.size());
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        lines.push_back(ParseLine(content.substr(start, end - start)));
        start = end + 1;
    }
    return ReadResult::Ok;
}

// The first value of that name in any section of that key.
const Line* FindValue(const std::vector<Line>& lines, const std::string& keyPath, const std::string& name) {
    std::string key = NormaliseKey(keyPath);
    bool inKey = false;
    for (const Line& line : lines) {
        if (line.kind == LineKind::Section)
            inKey = EqualNoCase(line.key, key);
        else if (inKey && line.kind == LineKind::Value && EqualNoCase(line.name, name))
            return &line;
    }
    return nullptr;
}

// The lines of stores read lately, each kept while its file shows the stamp
// it was read under: a gallery asks for a setting whenever it is made, and
// the store seldom changes. A write replaces the file, so its stamp moves.
class KeptStores {
public:
    static KeptStores& Instance() {
        static KeptStores stores;
        return stores;
    }

    // The store's lines as they are now; null when it cannot be read.
    std::shared_ptr<const std::vector<Line>> Lines(const std::string& path) {
        // The stamp is taken before the read: a change made meanwhile leaves
        // the lines kept under an older stamp than the file's.
        FileStamp stamp;
        const bool stamped = GetFileStamp(path, stamp);
        if (stamped) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto kept = m_stores.find(path);
            if (kept != m_stores.end() && kept->second.stamp.SameFileState(stamp))
                return kept->second.lines;
        }
        auto lines = std::make_shared<std::vector<Line>>();
        std::int64_t size = 0;
        if (ReadLines(path, *lines, size) == ReadResult::Failed)
            return nullptr;
        if (stamped && stamp.settled && stamp.size == size) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stores.size() >= kMostStores && m_stores.find(path) == m_stores.end())
                m_stores.clear();
            m_stores[path] = Kept{stamp, lines};
        }
        return lines;
    }

private:
    static constexpr std::size_t kMostStores = 8;
    struct Kept {
        FileStamp stamp;
        std::shared_ptr<const std::vector<Line>> lines;
    };
    std::mutex m_mutex;
    std::map<std::string, Kept> m_stores;
};

// The first value of that name and type in the key as the store holds it
// now; none when the store cannot be read or holds no such value.
std::optional<Line> ReadValue(const std::string& path, const std::string& keyPath, const std::string& name,
                              ValueType type) {
    const std::shared_ptr<const std::vector<Line>> lines = KeptStores::Instance().Lines(path);
    if (!lines)
        return std::nullopt;
    const Line* line = FindValue(*lines, keyPath, name);
    if (!line || line->type != type)
        return std::nullopt;
    return *line;
}

bool MakeDirectories(const std::string& dir) {
    if (dir.empty())
        return true;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash)))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string ParentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string RegistryStoreDirectory() {
    const char* dir = std::getenv("OMB_REGISTRY_DIR");
    if (dir && *dir)
        return dir;
    // The XDG base-directory rules ignore a relative XDG_CONFIG_HOME.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/ombrelian";
    const char* home = std::getenv("HOME");
    std::string homeDir;
    if (home && *home) {
        homeDir = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        homeDir = pw->pw_dir;
    }
    if (homeDir.empty())
        return std::string();
    return homeDir + "/.config/ombrelian";
}

RegistryStore::RegistryStore(std::string path) : m_path(std::move(path)) {}

std::string RegistryStore::EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool RegistryStore::UnescapeText(const std::string& text, std::string& out) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            result += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i]) {
        case '\\': result += '\\'; break;
        case '"': result += '"'; break;
        case 'n': result += '\n'; break;
        default: return false;
        }
    }
    out = std::move(result);
    return true;
}

bool RegistryStore::ReadString(const std::string& keyPath, const std::string& name, std::string& value) const {
    std::optional<Line> line = ReadValue(m_path, keyPath, name, ValueType::Sz);
    if (!line)
        return false;
    value = std::move(line->text);
    return true;
}

bool RegistryStore::ReadDword(const std::string& keyPath, const std::string& name, std::uint32_t& value) const {
    const std::optional<Line> line = ReadValue(m_path, keyPath, name, ValueType::Dword);
    if (!line)
        return false;
    value = line->number;
    return true;
}

bool RegistryStore::WriteString(const std::string& keyPath, const std::string& name, const std::string& value) {
    return Write(keyPath, name, '"' + EscapeText(name) + "\"=" + kSzPrefix + EscapeText(value));
}

bool RegistryStore::WriteDword(const std::string& keyPath, const std::string& name, std::uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
    return Write(keyPath, name, '"' + EscapeText(name) + "\"=" + kDwordPrefix + digits);
}

bool RegistryStore::Write(const std::string& keyPath, const std::string& name, const std::string& newLine) {
    std::string key = NormaliseKey(keyPath);
    // A key path is one line of its own and cannot hold a line break.
    if (key.find('\n') != std::string::npos || m_path.empty())
        return false;
    std::string dir = ParentOf(m_path);
    if (!MakeDirectories(dir))
        return false;

    FileLock lock(m_path + ".lock");
    ScopedFileLock held(lock);
    if (!held.Held())
        return false;

    // Read afresh under the lock: another engine may have just written.
    std::vector<Line> lines;
    std::int64_t size = 0;
    if (ReadLines(m_path, lines, size) == ReadResult::Failed)
        return false;

    // Replace the first value of that name under the key and drop any later
    // duplicate of it, which could only shadow the new one.
    bool replaced = false;
    std::ptrdiff_t firstSectionEnd = -1;  // one past the last line of the first section of the key
    bool inKey = false;
    bool seenKey = false;
    std::vector<Line> out;
    out.reserve(lines.size() + 3);
    for (Line& line : lines) {
        if (line.kind == LineKind::Section) {
            if (inKey && firstSectionEnd < 0)
                firstSectionEnd = static_cast<std::ptrdiff_t>(out.size());
            inKey = EqualNoCase(line.key, key);
            seenKey = seenKey || inKey;
        } else if (inKey && line.kind == LineKind::Value && EqualNoCase(line.name, name)) {
            if (replaced)
                continue;
            replaced = true;
            Line fresh;
            fresh.raw = newLine;
            fresh.kind = LineKind::Value;
            out.push_back(std::move(fresh));
            continue;
        }
        out.push_back(std::move(line));
    }
    if (inKey && firstSectionEnd < 0)
        firstSectionEnd = static_cast<std::ptrdiff_t>(out.size());

    if (!replaced) {
        Line fresh;
        fresh.raw = newLine;
        fresh.kind = LineKind::Value;
        if (seenKey) {
            // After the section's last non-blank line, so a blank line that
            // separates it from the next section stays in place.
            std::ptrdiff_t at = firstSectionEnd;
            while (at > 0 && out[static_cast<std::size_t>(at - 1)].raw.empty())
                --at;
            out.insert(out.begin() + at, std::move(fresh));
        } else {
            if (!out.empty() && !out.back().raw.empty())
                out.push_back(Line{});
            Line section;
            section.raw = '[' + key + ']';
            section.kind = LineKind::Section;
            out.push_back(std::move(section));
            out.push_back(std::move(fresh));
        }
    }

    std::string content;
    for (const Line& line : out) {
        content += line.raw;
        content += '\n';
    }

    return WriteFileReplacing(m_path, content);
}

}  // namespace platform
