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
    explicit DebugInfo(std::string source) : mySource(std::move(source)) {}

    const char* GetClassName() const override { return "DebugInfo"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // An existing code offset takes the new source offset.
    void AddMapping(std::int32_t codeOffset, std::int32_t sourceOffset) { myMap[codeOffset] = sourceOffset; }
    // The source offset of the greatest mapped code offset not above
    // codeOffset; 0 when there is none.
    int GetSourcePos(std::int32_t codeOffset) const;
    void GetSourceCode(std::string& out) const { out = mySource; }
    const std::string& GetSource() const { return mySource; }
    const std::map<std::int32_t, std::int32_t>& GetMap() const { return myMap; }

private:
    std::string mySource;
    std::map<std::int32_t, std::int32_t> myMap;
};
