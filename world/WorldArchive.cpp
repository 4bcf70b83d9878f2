// The world's archive form: 21 items in a fixed order, the password first so
// that another world's password can be read without reading the rest.
#include <cstdint>

#include "agents/AgentManager.h"
#include "common/OmbrelianArchive.h"
#include "display/MainCamera.h"
#include "skiv/ScriptHost.h"
#include "world/CalendarLengths.h"
#include "world/World.h"

namespace {

constexpr int kSaveProgress = 8;
constexpr int kLoadProgress = 2;

// Returns the integer by value, so that a count or length can be checked, or converted to another
// type, before a member takes it.
int32_t ReadInt(OmbrelianArchive& archive) {
    int32_t value = 0;
    archive.ReadInt32(value);
    return value;
}

// The count goes ahead of the entries, which is the form ReadStrings expects; an empty list is
// just a 0.
void WriteStrings(OmbrelianArchive& archive, const std::vector<std::string>& list) {
    archive.WriteInt32(static_cast<int32_t>(list.size()));
    for (const std::string& text : list)
        archive.WriteString(text);
}

void WritePaths(OmbrelianArchive& archive, const std::vector<FilePath>& list) {
    archive.WriteInt32(static_cast<int32_t>(list.size()));
    for (const FilePath& path : list)
        path.Write(archive);
}

// The lists grow entry by entry as the data arrives, so a count the data
// does not hold ends the read instead of sizing an allocation.
bool ReadStrings(OmbrelianArchive& archive, std::vector<std::string>& list) {
    const int32_t count = ReadInt(archive);
    if (count < 0)
        return false;
    // Cleared only once the count has passed, so a negative count leaves the old entries as they
    // were.
    list.clear();
    for (int32_t i = 0; i < count; ++i)
        archive.ReadString(list.emplace_back());
    return true;
}

bool ReadPaths(OmbrelianArchive& archive, std::vector<FilePath>& list) {
    const int32_t count = ReadInt(archive);
    if (count < 0)
        return false;
    list.clear();
    for (int32_t i = 0; i < count; ++i)
        list.emplace_back().Read(archive);
    return true;
}

// Reads into a list of its own first, so the marks are replaced whole or, on a refusal, not at
// all.
bool ReadPaths(OmbrelianArchive& archive, FileMarks& marks) {
    std::vector<FilePath> list;
    if (!ReadPaths(archive, list))
        return false;
    marks.Assign(std::move(list));
    return true;
}

// Expects a count and then the paths, the same form that ClimbOutOfBasement reads from the journal
// on disk.
bool ReadPaths(OmbrelianArchive& archive, FileJournal& journal) {
    std::vector<FilePath> list;
    if (!ReadPaths(archive, list))
        return false;
    journal.Assign(list);
    return true;
}

// Shows a progress indicator for as long as it lives.
class Progress {
public:
    explicit Progress(int index) { theScriptHost().StartProgress(index); }
    ~Progress() { theScriptHost().EndProgress(); }
    // A copy would end the same indicator a second time.
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
};

}  // namespace

// The order here is the format: nothing in the archive names a field, so an item added, dropped or
// moved must change at the same place in Read.
bool World::Write(OmbrelianArchive& archive) {
    Progress progress(kSaveProgress);
    archive.WriteString(m_password);
    archive.WriteInt32(static_cast<int32_t>(m_reservedInt));
    m_scriptorium.Write(archive);
    m_map.Write(archive);
    for (int value : {m_seasonsPerYear, m_daysPerSeason, m_minutesPerDay, m_daysPerYear})
        archive.WriteInt32(static_cast<int32_t>(value));
    archive.WriteInt32(m_worldTick);
    archive.WriteInt32(static_cast<int32_t>(m_paused ? 1 : 0));
    WriteAgentHandle(archive, m_selectedCreature);
    WriteAgentHandle(archive, m_birthdayBannerAgent);
    WriteAgentHandle(archive, m_countdownClockAgent);
    archive.WriteInt32(static_cast<int32_t>(m_gameVariables.size()));
    for (const auto& [name, variable] : m_gameVariables) {
        archive.WriteString(name);
        variable.Write(archive);
    }
    // Saved so that RunNewBootstrapScripts, which Read calls at its end, can tell which folders
    // this world has already run.
    WriteStrings(archive, m_bootstrapFoldersRun);
    archive.WriteSystemTime(m_saveTime);
    archive.WriteSystemTime(m_runLength);
    WriteMessageQueue(archive, m_messageQueue);
    archive.WriteInt32(static_cast<int32_t>(m_pixelFormat));
    WritePaths(archive, m_filesForAttic.Paths());
    WritePaths(archive, m_carriedAtticMarks.Paths());
    // ClimbOutOfBasement compares this saved list with the journal on disk: paths found in both
    // were made before the save and stay, while those only in the journal are moved to the
    // Basement.
    m_filesForBasement.Write(archive);
    WriteStrings(archive, m_porchNames);
    archive.WriteString(m_uniqueId);
    WriteHistoryStore(archive, m_historyStore);
    theAgentManager().Write(archive);
    theMainCamera().Write(archive);
    archive.WriteInt32(static_cast<int32_t>(m_tintManagers.size()));
    for (TintManager& tint : m_tintManagers)
        WriteTintManager(archive, tint);
    return true;
}

// Not undone by a refusal: the agents are killed and the map is reset before the first check, and
// fields read before the refusal keep their new values.
bool World::Read(OmbrelianArchive& archive) {
    m_loading = true;
    theAgentManager().KillAllAgents();
    m_map.Reset();
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion) {
        m_loading = false;
        return false;
    }
    // Ends the read early: the fields not yet read keep what they had.
    auto refuse = [this] {
        m_loading = false;
        return false;
    };
    {
        // The enclosing block ends the indicator before the bootstrap scripts run; a refusal
        // inside it ends the indicator too.
        Progress progress(kLoadProgress);
        archive.ReadString(m_password);
        m_reservedInt = ReadInt(archive);
        m_scriptorium.Clear();
        if (!m_scriptorium.Read(archive) || !m_map.Read(archive))
            return refuse();
        // Separate declarators are evaluated left to right, so the four reads follow Write's
        // order; as arguments of one call they would have no fixed order. They stay in locals
        // until CalendarFits accepts them. With 20 minutes a day is 24000 ticks, so a season or a
        // year of up to 178956 days fits the 32-bit clock and 178957 is refused.
        const int32_t seasons = ReadInt(archive), days = ReadInt(archive), minutes = ReadInt(archive),
                      daysPerYear = ReadInt(archive);
        // The calendar divides by these.
        if (!CalendarFits(seasons, days, minutes, daysPerYear))
            return refuse();
        m_seasonsPerYear = seasons;
        m_daysPerSeason = days;
        m_minutesPerDay = minutes;
        m_daysPerYear = daysPerYear;
        archive.ReadInt32(m_worldTick);
        m_paused = ReadInt(archive) != 0;
        ReadAgentHandle(archive, m_selectedCreature);
        ReadAgentHandle(archive, m_birthdayBannerAgent);
        ReadAgentHandle(archive, m_countdownClockAgent);
        const int32_t variables = ReadInt(archive);
        if (variables < 0)
            return refuse();
        // The map is not cleared first: an archived value replaces one of the same name, and a
        // variable the archive lacks, such as a default from Init, stays.
        for (int32_t i = 0; i < variables; ++i) {
            std::string name;
            archive.ReadString(name);
            SKIVVar value;
            if (!value.Read(archive))
                return refuse();
            m_gameVariables[name] = value;
        }
        if (!ReadStrings(archive, m_bootstrapFoldersRun))
            return refuse();
        archive.ReadSystemTime(m_saveTime);
        archive.ReadSystemTime(m_runLength);
        ReadMessageQueue(archive, m_messageQueue);
        m_pixelFormat = ReadInt(archive);
        // The calls run left to right and stop at the first refusal, so their order must match
        // Write's; the type of the member picks the ReadPaths overload.
        if (!ReadPaths(archive, m_filesForAttic) || !ReadPaths(archive, m_carriedAtticMarks) ||
            !ReadPaths(archive, m_filesForBasement) || !ReadStrings(archive, m_porchNames))
            return refuse();
        std::string uniqueId;
        archive.ReadString(uniqueId);
        m_uniqueId = uniqueId;
        ReadHistoryStore(archive, m_historyStore);
        if (!theAgentManager().Read(archive) || !theMainCamera().Read(archive))
            return refuse();
        const int32_t tints = ReadInt(archive);
        // Checked before the resize, so a bad count cannot size the allocation: 256 tables,
        // indexes 0 to 255, pass and 257 are refused.
        if (tints < 0 || static_cast<unsigned>(tints) > kTintManagerLimit)
            return refuse();
        m_tintManagers.resize(static_cast<std::size_t>(tints));
        for (TintManager& tint : m_tintManagers)
            ReadTintManager(archive, tint);
    }
    // Has to follow the block above, which fills the list of folders already run; IsLoading still
    // holds while these scripts run.
    if (!IsStartupWorld())
        RunNewBootstrapScripts();
    IntRect view;
    theMainCamera().GetViewArea(view);
    // Uses the map's current metaroom and the top left corner of the camera's view, both just
    // read; centred is false because the point is a corner.
    SetMetaRoom(m_map.GetCurrentMetaRoom(), 0, view.left, view.top, false);
    m_loading = false;
    return true;
}

bool World::ReadWhole(OmbrelianArchive& archive) {
    // Data left after a complete Read counts as a refusal as well, although the world has been
    // filled by then.
    if (Read(archive) && archive.AtEnd())
        return true;
    archive.Abandon();
    return false;
}
