#include "skiv/MacroScript.h"

#include <cstring>
#include <vector>

#include "common/ClassRegistry.h"
#include "common/FlightRecorder.h"
#include "common/OmbrelianArchive.h"
#include "skiv/ByteCode.h"
#include "skiv/DebugInfo.h"
#include "skiv/Orderiser.h"

namespace {
PersistantObject* MakeMacroScript() { return new MacroScript; }
const int registration = ClassRegistry::Register("MacroScript", MakeMacroScript);
}  // namespace

MacroScript::MacroScript() = default;

MacroScript::MacroScript(const unsigned char* code, int length, std::unique_ptr<DebugInfo> debugInfo)
    : myDebugInfo(std::move(debugInfo)) {
    ReplaceCode(code, length);
}

MacroScript::~MacroScript() = default;

void MacroScript::ReplaceCode(const unsigned char* code, int length) {
    if (length < 0)
        length = 0;
    myCode.reset(new unsigned char[length > 0 ? length : 1]);
    if (length > 0)
        std::memcpy(myCode.get(), code, static_cast<std::size_t>(length));
    myCodeLength = length;
}

void MacroScript::ThrowOverrun(const char* reader, int cursor) const {
    throw CodeOverrun(std::string("MacroScript::") + reader + ": read at offset " + std::to_string(cursor) +
                      " beyond the end of the script's " + std::to_string(myCodeLength) + " bytes of code");
}

std::int32_t MacroScript::ReadInteger(int& cursor) const {
    std::int32_t value;
    std::size_t at = static_cast<std::size_t>(cursor);
    if (cursor < 0 || !ByteCode::Reader(myCode.get(), myCodeLength).ReadI32(at, value))
        ThrowOverrun("ReadInteger", cursor);
    cursor = static_cast<int>(at);
    return value;
}

float MacroScript::ReadFloat(int& cursor) const {
    float value;
    std::size_t at = static_cast<std::size_t>(cursor);
    if (cursor < 0 || !ByteCode::Reader(myCode.get(), myCodeLength).ReadFloat(at, value))
        ThrowOverrun("ReadFloat", cursor);
    cursor = static_cast<int>(at);
    return value;
}

std::uint16_t MacroScript::ReadOp(int& cursor) const {
    std::uint16_t value;
    std::size_t at = static_cast<std::size_t>(cursor);
    if (cursor < 0 || !ByteCode::Reader(myCode.get(), myCodeLength).ReadU16(at, value))
        ThrowOverrun("ReadOp", cursor);
    cursor = static_cast<int>(at);
    return value;
}

void MacroScript::ReadString(int& cursor, std::string& out) const {
    std::size_t at = static_cast<std::size_t>(cursor);
    if (cursor < 0 || !ByteCode::Reader(myCode.get(), myCodeLength).ReadString(at, out))
        ThrowOverrun("ReadString", cursor);
    cursor = static_cast<int>(at);
}

bool MacroScript::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(std::int32_t{0});
    myClassifier.Write(archive);
    archive.WriteInt32(static_cast<std::int32_t>(myLockCount));
    archive.WriteInt32(static_cast<std::int32_t>(myCodeLength));
    if (myCodeLength > 0)
        archive.WriteBytes(myCode.get(), static_cast<std::size_t>(myCodeLength));
    archive.WriteObject(myDebugInfo.get());
    return true;
}

bool MacroScript::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t ignored;
    archive.ReadInt32(ignored);
    myClassifier.Read(archive);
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

    myLockCount = lockCount;
    myDebugInfo.reset();

    std::string source;
    if (storedInfo)
        storedInfo->GetSourceCode(source);
    Orderiser orderiser;
    std::unique_ptr<MacroScript> fresh(storedInfo ? orderiser.Compile(source.c_str()) : nullptr);
    if (fresh) {
        // The stored code is never run: the code of the dictionary that
        // reads the world replaces it.
        myCode = std::move(fresh->myCode);
        myCodeLength = fresh->myCodeLength;
        myDebugInfo = std::move(fresh->myDebugInfo);
        fresh->myCodeLength = 0;
    } else {
        // The source no longer compiles: keep what was stored (the machine
        // checks every read against the code length) and say why.
        ReplaceCode(storedCode.data(), length);
        std::string why = storedInfo ? orderiser.GetErrorText() : std::string("the script has no source");
        myDebugInfo = storedInfo ? std::make_unique<DebugInfo>(*storedInfo) : std::make_unique<DebugInfo>();
        theFlightRecorder().Log(FlightRecorder::Errors,
                                "MacroScript::Read: the script %u %u %u %u could not be compiled again and keeps "
                                "its stored code: %s",
                                myClassifier.Family(), myClassifier.Genus(), myClassifier.Species(),
                                myClassifier.Event(), why);
    }
    return true;
}
