#pragma once
// One compiled script: its byte code, the classifier it is installed under,
// its source and source map, and a lock count that keeps it in place while
// machines run it. Saved worlds store it with its source and compile it
// afresh when they are read.
#include <cstdint>
#include <memory>
#include <string>

#include "agentvalues/Classifier.h"
#include "common/BasicException.h"
#include "common/PersistantObject.h"

class DebugInfo;

class MacroScript : public PersistantObject {
public:
    // A code reader asked for bytes beyond the end of the code.
    class CodeOverrun : public BasicException {
    public:
        using BasicException::BasicException;
    };

    // An empty script, for the archive.
    MacroScript();
    // Copies length bytes of code and keeps the source and its map.
    MacroScript(const unsigned char* code, int length, std::unique_ptr<DebugInfo> debugInfo);
    ~MacroScript() override;
    MacroScript(const MacroScript&) = delete;
    MacroScript& operator=(const MacroScript&) = delete;

    const char* GetClassName() const override { return "MacroScript"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void Lock() { ++m_lockCount; }
    void Unlock() { --m_lockCount; }
    bool IsLocked() const { return m_lockCount > 0; }
    int GetLockCount() const { return m_lockCount; }

    const Classifier& GetClassifier() const { return m_classifier; }
    void SetClassifier(const Classifier& classifier) { m_classifier = classifier; }
    const unsigned char* GetCode() const { return m_code.get(); }
    int GetCodeLength() const { return m_codeLength; }
    DebugInfo* GetDebugInfo() const { return m_debugInfo.get(); }
    // Whether code read from an archive nests its values deeper than the
    // compiler writes them anywhere a jump may lead: a machine then refuses
    // to run it, once, with the nesting's run error, instead of checking
    // the nesting at every value.
    bool NestsTooDeeply() const { return m_nestsTooDeeply; }

    // Code readers: each reads at the cursor and moves it past what it read.
    // Reading beyond the end of the code throws CodeOverrun and leaves the
    // cursor alone.
    std::int32_t ReadInteger(int& cursor) const;
    float ReadFloat(int& cursor) const;
    std::uint16_t ReadOp(int& cursor) const;
    // The characters up to the zero byte; the cursor moves by the length
    // plus one, rounded up to even.
    void ReadString(int& cursor, std::string& out) const;

private:
    void ReplaceCode(const unsigned char* code, int length);
    [[noreturn]] void ThrowOverrun(const char* reader, int cursor) const;

    Classifier m_classifier;
    std::unique_ptr<unsigned char[]> m_code;
    int m_codeLength = 0;
    std::unique_ptr<DebugInfo> m_debugInfo;
    int m_lockCount = 0;
    bool m_nestsTooDeeply = false;
};
