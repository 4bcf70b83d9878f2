#include "skiv/MacroScript.h"

#include <cstring>
#include <vector>

#include "common/ClassRegistry.h"
#include "common/FlightRecorder.h"
#include "common/OmbrelianArchive.h"
#include "skiv/ByteCode.h"
#include "skiv/DebugInfo.h"
#include "skiv/InstructionExtent.h"
#include "skiv/Orderiser.h"

namespace {
PersistantObject* MakeMacroScript() { return new MacroScript; }
const int macroScriptRegistration = ClassRegistry::Register("MacroScript", MakeMacroScript);
}  // namespace

MacroScript::MacroScript() = default;

MacroScript::MacroScript(const unsigned char* code, int length, std::unique_ptr<DebugInfo> debugInfo)
    : m_debugInfo(std::move(debugInfo)) {
    ReplaceCode(code, length);
}

MacroScript::~MacroScript() = default;

void MacroScript::ReplaceCode(const unsigned char* code, int length) {
    if (length < 0)
        length = 0;
    m_code.reset(new unsigned char[length > 0 ? length : 1]);
    if (length > 0)
        std::memcpy(m_code.get(), code, static_cast<std::size_t>(length));
    m_codeLength = length;
}

void MacroScript::ThrowOverrun(const char* reader, int cursor) const {
    throw CodeOverrun(std::string("MacroScript::") + reader + ": read at offset " + std::to_string(cursor) +
                      " beyond the end of the script's " + std::to_string(m_codeLength) + " bytes of code");
}

std::int32_t MacroScript::ReadInteger(int& cursor) const {
    std::int32_t value;
    std::size_t at = static_cast<std::size_t>(cursor);
    if (cursor < 0 || !ByteCode::Reader(m_code.get(), m_codeLength).ReadI32(at, value))
        ThrowOverrun("ReadInteger", cursor);
    cursor = static_cast<int>(at);
    return value;
}

float MacroScript::ReadFloat(int& cursor) const {
    float value;
    std::size_t at = static_cast<std::size_t>(cursor);
    if (cursor < 0 || !ByteCode::Reader(m_code.get(), m_codeLength).ReadFloat(at, value))
        ThrowOverrun("ReadFloat", cursor);
    cursor = static_cast<int>(at);
    return value;
}

std::uint16_t MacroScript::ReadOp(int& cursor) const {
    std::uint16_t value;
    std::size_t at = static_cast<std::size_t>(cursor);
    if (cursor < 0 || !ByteCode::Reader(m_code.get(), m_codeLength).ReadU16(at, value))
        ThrowOverrun("ReadOp", cursor);
    cursor = static_cast<int>(at);
    return value;
}

void MacroScript::ReadString(int& cursor, std::string& out) const {
    std::size_t at = static_cast<std::size_t>(cursor);
    if (cursor < 0 || !ByteCode::Reader(m_code.get(), m_codeLength).ReadString(at, out))
        ThrowOverrun("ReadString", cursor);
    cursor = static_cast<int>(at);
}

bool MacroScript::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(std::int32_t{0});
    m_classifier.Write(archive);
    archive.WriteInt32(static_cast<std::int32_t>(m_lockCount));
    archive.WriteInt32(static_cast<std::int32_t>(m_codeLength));
    if (m_codeLength > 0)
        archive.WriteBytes(m_code.get(), static_cast<std::size_t>(m_codeLength));
    archive.WriteObject(m_debugInfo.get());
    return true;
}

bool MacroScript::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t ignored;
    archive.ReadInt32(ignored);
    m_classifier.Read(archive);
    std::int32_t lockCount;
    archive.ReadInt32(lockCount);
    std::int32_t length;
    archive.ReadInt32(length);
    if (length < 0)
        throw OmbrelianArchive::Exception("OBQ0007: Archive holds a negative length");
    // The bytes arrive into a growing buffer: a huge stored length in a
    // short archive ends with the archive's error, not a huge allocation.
    std::vector<unsigned char> storedCode;
    archive.ReadBytes(storedCode, static_cast<std::size_t>(length));
    DebugInfo* storedPointer = nullptr;
    ReadObjectPointer(archive, storedPointer);
    // The object read is freed here in every case, the script keeping a
    // copy when it needs one: a damaged archive may name the same object
    // for a second script, which then gets the archive's error instead of
    // a share in this script's DebugInfo.
    std::unique_ptr<DebugInfo> storedInfo(storedPointer);

    m_lockCount = lockCount;
    m_debugInfo.reset();

    std::string source;
    if (storedInfo)
        storedInfo->GetSourceCode(source);
    Orderiser orderiser;
    std::unique_ptr<MacroScript> fresh(storedInfo ? orderiser.Compile(source.c_str()) : nullptr);
    if (fresh) {
        // The stored code is never run: the code of the dictionary that
        // reads the world replaces it.
        m_code = std::move(fresh->m_code);
        m_codeLength = fresh->m_codeLength;
        m_debugInfo = std::move(fresh->m_debugInfo);
        fresh->m_codeLength = 0;
    } else {
        // The source no longer compiles: keep what was stored (the machine
        // checks every read against the code length) and say why.
        ReplaceCode(storedCode.data(), length);
        std::string why = storedInfo ? orderiser.GetErrorText() : std::string("the script has no source");
        m_debugInfo = storedInfo ? std::make_unique<DebugInfo>(*storedInfo) : std::make_unique<DebugInfo>();
        theFlightRecorder().Log(FlightRecorder::Errors,
                                "MacroScript::Read: the script %u %u %u %u could not be compiled again and keeps "
                                "its stored code: %s",
                                m_classifier.Family(), m_classifier.Genus(), m_classifier.Species(),
                                m_classifier.Event(), why);
    }
    // The archive also gives the machines' places in the code, and the
    // addresses on their stacks: any offset may be read.
    m_nestsTooDeeply = !ValuesNestWithinLimit(m_code.get(), static_cast<std::size_t>(m_codeLength));
    if (m_nestsTooDeeply)
        theFlightRecorder().Log(FlightRecorder::Errors,
                                "MacroScript::Read: the script %u %u %u %u nests its values deeper than scripts may "
                                "and will not run",
                                m_classifier.Family(), m_classifier.Genus(), m_classifier.Species(),
                                m_classifier.Event());
    return true;
}
