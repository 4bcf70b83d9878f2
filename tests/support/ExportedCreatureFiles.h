#pragma once
// Exported creature files for tests, made and taken apart without the
// engine's own history code: history lists written field by field (so that
// a count, a moniker or a photograph can lie), read back from an archive's
// plain body, and whole files of chosen chunks.
//
//   const std::string m = ecf::Moniker("abcd", 1);
//   ecf::History h = ecf::HistoryOf(m, {ecf::EventOf(2)});
//   std::string glst = ecf::HistoryList({m}, {h});
//   std::string lying = ecf::HistoryList({m}, {h}, 0x7fffffff);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/ArchiveBytes.h"
#include "support/PrayFileWriter.h"

namespace ecf {

// A text of the moniker form, told apart by word (four characters) and n:
// generation 1, the word, and an identifier whose last group spells n.
inline std::string Moniker(const std::string& word, unsigned n) {
    static const char kAlphabet[] = "abcdefghjklmnpqrstuvwxyz23456789";
    std::string last;
    for (int i = 0; i < 5; ++i, n /= 32)
        last.insert(last.begin(), kAlphabet[n % 32]);
    return "001-" + word + "-aaaaa-aaaaa-aaaaa-" + last;
}

struct Event {
    int type = 2;
    int worldTick = 0;
    int ageInTicks = -1;
    int realTime = 0;
    int lifeStage = -1;
    std::string moniker1, moniker2, userText, photo;
    std::string worldName = "Elsewhere";
    std::string worldUniqueId = "elsewhere-uid";
};

struct History {
    std::string moniker;
    std::string name;
    int gender = 1;
    int genus = 0;
    int variant = 1;
    std::vector<Event> events;
    int pointMutations = 0;
    int crossovers = 0;
    // Written in place of the number of events when set.
    std::optional<std::int32_t> eventCount;
};

inline Event EventOf(int type, const std::string& photo = std::string()) {
    Event event;
    event.type = type;
    event.photo = photo;
    return event;
}

inline History HistoryOf(const std::string& moniker, std::vector<Event> events) {
    History history;
    history.moniker = moniker;
    history.events = std::move(events);
    return history;
}

inline void WriteHistory(OmbrelianArchive& a, const History& h) {
    a.WriteString(h.moniker);
    a.WriteString(h.name);
    a.WriteInt32(static_cast<std::int32_t>(h.gender));
    a.WriteInt32(static_cast<std::int32_t>(h.genus));
    a.WriteInt32(static_cast<std::int32_t>(h.variant));
    a.WriteInt32(h.eventCount.value_or(static_cast<std::int32_t>(h.events.size())));
    for (const Event& e : h.events) {
        for (int value : {e.type, e.worldTick, e.ageInTicks, e.realTime, e.lifeStage})
            a.WriteInt32(static_cast<std::int32_t>(value));
        for (const std::string* text :
             {&e.moniker1, &e.moniker2, &e.userText, &e.photo, &e.worldName, &e.worldUniqueId})
            a.WriteString(*text);
    }
    a.WriteInt32(static_cast<std::int32_t>(h.pointMutations));
    a.WriteInt32(static_cast<std::int32_t>(h.crossovers));
}

// The history list stream; count, when given, is written in place of the
// number of monikers.
inline std::string HistoryList(const std::vector<std::string>& monikers, const std::vector<History>& histories,
                               std::optional<std::int32_t> count = std::nullopt) {
    return archive_bytes::Saved([&](OmbrelianArchive& a) {
        a.WriteInt32(count.value_or(static_cast<std::int32_t>(monikers.size())));
        for (const std::string& m : monikers)
            a.WriteString(m);
        for (const History& h : histories)
            WriteHistory(a, h);
    });
}

// A creature chunk holding a null object reference.
inline std::string NullCreature() {
    return archive_bytes::Saved([](OmbrelianArchive& a) { a.WriteObject(nullptr); });
}

// Reads the plain body of archive bytes field by field.
class PlainReader {
public:
    explicit PlainReader(const std::string& archiveBytes) : m_plain(archive_bytes::PlainBody(archiveBytes)) {}
    // Skips the archive version at the body's start.
    void SkipVersion() { Int(); }
    std::int32_t Int() {
        if (m_at + 4 > m_plain.size()) {
            m_failed = true;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(m_plain[m_at + static_cast<std::size_t>(i)]);
        m_at += 4;
        return static_cast<std::int32_t>(value);
    }
    std::string Str() {
        const std::int32_t length = Int();
        if (length < 0 || m_at + static_cast<std::size_t>(length) > m_plain.size()) {
            m_failed = true;
            return std::string();
        }
        std::string text = m_plain.substr(m_at, static_cast<std::size_t>(length));
        m_at += static_cast<std::size_t>(length);
        return text;
    }
    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_at == m_plain.size(); }

private:
    std::string m_plain;
    std::size_t m_at = 0;
    bool m_failed = false;
};

inline History ReadHistory(PlainReader& r) {
    History h;
    h.moniker = r.Str();
    h.name = r.Str();
    h.gender = r.Int();
    h.genus = r.Int();
    h.variant = r.Int();
    const std::int32_t count = r.Int();
    for (std::int32_t i = 0; i < count && !r.Failed(); ++i) {
        Event e;
        e.type = r.Int();
        e.worldTick = r.Int();
        e.ageInTicks = r.Int();
        e.realTime = r.Int();
        e.lifeStage = r.Int();
        e.moniker1 = r.Str();
        e.moniker2 = r.Str();
        e.userText = r.Str();
        e.photo = r.Str();
        e.worldName = r.Str();
        e.worldUniqueId = r.Str();
        h.events.push_back(e);
    }
    h.pointMutations = r.Int();
    h.crossovers = r.Int();
    return h;
}

struct DecodedList {
    std::vector<std::string> monikers;
    std::vector<History> histories;
    bool wholeAndExact = false;  // every field read and nothing left over
};

inline DecodedList DecodeHistoryList(const std::string& archiveBytes) {
    PlainReader r(archiveBytes);
    r.SkipVersion();
    DecodedList list;
    const std::int32_t count = r.Int();
    for (std::int32_t i = 0; i < count && !r.Failed(); ++i)
        list.monikers.push_back(r.Str());
    for (std::int32_t i = 0; i < count && !r.Failed(); ++i)
        list.histories.push_back(ReadHistory(r));
    list.wholeAndExact = !r.Failed() && r.AtEnd();
    return list;
}

// The keys of a tag block in stored order: the integer tags, then the text
// tags.
inline std::vector<std::string> TagKeys(const std::string& block) {
    std::vector<std::string> keys;
    std::size_t at = 0;
    const auto Int = [&]() -> std::int32_t {
        if (at + 4 > block.size())
            return -1;
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(block[at + static_cast<std::size_t>(i)]);
        at += 4;
        return static_cast<std::int32_t>(value);
    };
    const auto Text = [&]() {
        const std::int32_t length = Int();
        if (length < 0 || at + static_cast<std::size_t>(length) > block.size())
            return std::string();
        std::string text = block.substr(at, static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
        return text;
    };
    for (int kind = 0; kind < 2; ++kind) {
        const std::int32_t count = Int();
        for (std::int32_t i = 0; i < count && at < block.size(); ++i) {
            keys.push_back(Text());
            if (kind == 0)
                Int();
            else
                Text();
        }
    }
    return keys;
}

}  // namespace ecf
