#pragma once
// The source text of a compiled script and its source map: for the first
// byte of every top-level command, the offset of that command's first
// character in the source. Run errors use it to show where a script failed.
#include <cstdint>
#include <map>
#include <string>

#include "common/PersistantObject.h"

class DebugInfo : public PersistantObject {
public:
    DebugInfo() = default;
    explicit DebugInfo(std::string source) : m_source(std::move(source)) {}

    const char* GetClassName() const override { return "DebugInfo"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // An existing code offset takes the new source offset.
    void AddMapping(std::int32_t codeOffset, std::int32_t sourceOffset) { m_map[codeOffset] = sourceOffset; }
    // The source offset of the greatest mapped code offset not above
    // codeOffset; 0 when there is none.
    int GetSourcePos(std::int32_t codeOffset) const;
    void GetSourceCode(std::string& out) const { out = m_source; }
    const std::string& GetSource() const { return m_source; }
    const std::map<std::int32_t, std::int32_t>& GetMap() const { return m_map; }

private:
    std::string m_source;
    std::map<std::int32_t, std::int32_t> m_map;
};
