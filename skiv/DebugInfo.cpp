#include "skiv/DebugInfo.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

namespace {
PersistantObject* MakeDebugInfo() { return new DebugInfo; }
const int debugInfoRegistration = ClassRegistry::Register("DebugInfo", MakeDebugInfo);
}  // namespace

int DebugInfo::GetSourcePos(std::int32_t codeOffset) const {
    auto it = m_map.upper_bound(codeOffset);
    if (it == m_map.begin())
        return 0;
    return std::prev(it)->second;
}

bool DebugInfo::Write(OmbrelianArchive& archive) const {
    archive.WriteString(m_source);
    archive.WriteInt32(static_cast<std::int32_t>(m_map.size()));
    for (const auto& [code, source] : m_map) {
        archive.WriteInt32(code);
        archive.WriteInt32(source);
    }
    return true;
}

bool DebugInfo::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    archive.ReadString(m_source);
    std::int32_t count;
    archive.ReadInt32(count);
    if (count < 0)
        throw OmbrelianArchive::Exception("OBQ0007: Archive holds a negative length");
    // Entries go in one by one as they are read: the count never sizes an
    // allocation, and a short archive ends with the archive's own error.
    m_map.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t code, source;
        archive.ReadInt32(code);
        archive.ReadInt32(source);
        m_map[code] = source;
    }
    return true;
}
