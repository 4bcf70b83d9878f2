// The syntax file "skiv.syntax": the whole dictionary for outside tools
// (script editors), written at every start.
#include <sstream>

#include "common/OmbrelianArchive.h"
#include "platform/DurableFiles.h"
#include "skiv/SKIVDescription.h"

// The format number and the version text come first, then the categories, the events and the
// tables, each list led by its count so that a reader knows where it ends. The rows come from
// m_tables directly, so the three family rows that CollectAllRecords adds are not among them.
bool SKIVDescription::SaveSyntax(const std::string& path, std::string* whyNot) {
    // Made whole in memory, then put in place of the old file at once.
    std::ostringstream file(std::ios::out | std::ios::binary);
    const SKIVDescription& description = Instance();
    try {
        OmbrelianArchive archive(file, OmbrelianArchive::Save);
        archive.WriteInt32(static_cast<int32_t>(SyntaxFileVersion));
        archive.WriteString(description.m_version);
        archive.WriteInt32(static_cast<int32_t>(description.m_categoryNames.size()));
        for (const std::string& name : description.m_categoryNames)
            archive.WriteString(name);
        archive.WriteInt32(static_cast<int32_t>(description.m_eventNames.size()));
        for (const std::string& name : description.m_eventNames)
            archive.WriteString(name);
        archive.WriteInt32(static_cast<int32_t>(description.m_tables.size()));
        for (const auto& table : description.m_tables) {
            archive.WriteInt32(static_cast<int32_t>(table.size()));
            for (const OpSpec& record : table)
                record.Write(archive);
        }
        // Finished inside the try block, so that a failure here is reported like any other archive
        // error, before path has been touched.
        archive.Finish();
    } catch (const OmbrelianArchive::Exception& error) {
        if (whyNot)
            *whyNot = error.what();
        return false;
    }
    std::string reason;
    if (platform::WriteFileReplacingOrSay(path, file.str(), reason))
        return true;
    // The reason is handed over only on failure; after a success whyNot keeps what the caller had
    // in it.
    if (whyNot)
        *whyNot = reason;
    return false;
}
