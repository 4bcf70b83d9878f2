// The syntax file "skiv.syntax": the whole dictionary for outside tools
// (script editors), written at every start.
#include <fstream>

#include "common/OmbrelianArchive.h"
#include "skiv/SKIVDescription.h"

bool SKIVDescription::SaveSyntax(const std::string& path) {
    std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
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
        // A file that could not be completed (disk full) is a failure too.
        archive.Finish();
    } catch (const OmbrelianArchive::Exception&) {
        return false;
    }
    file.close();
    return !file.fail();
}
