/*
 * Saves and loads graphs of objects as a plain header followed by one zlib stream. Writes gather
 * in a plain buffer that is deflated when full; reads take from a plain buffer that Refill
 * inflates anew. Writer and reader number objects, classes and float targets in the order they
 * first occur, so both sides must handle the same items in the same order. Open readers are linked
 * in a list for each thread, through which a destroyed object is struck from their tables. Finish,
 * Abandon and the destructor all end in Release, which also frees what a failed read left without
 * an owner.
 */
#include "common/OmbrelianArchive.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cxxabi.h>
#include <istream>
#include <ostream>
#include <string_view>

#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/PersistantObject.h"

namespace {

// The extra element holds the literal's closing zero, which is neither written nor compared.
const char kHeader[OmbrelianArchive::kHeaderSize + 1] =
    "Ombrelian Evolution Engine - Archived information file. zLib 1.13 compressed.\x1a\x04";

OmbrelianArchive::CompressionLevelProvider& LevelProvider() {
    static OmbrelianArchive::CompressionLevelProvider provider = nullptr;
    return provider;
}

// Readers open on this thread. A plain pointer, so that objects destroyed
// during the program's exit never meet a destroyed list.
thread_local OmbrelianArchive* t_openReaders = nullptr;

// Built on the first call, so it is ready even for code that runs while the program is still
// starting up.
OmbrelianArchive::AgentIdentity& Identity() {
    static OmbrelianArchive::AgentIdentity identity;
    return identity;
}

// Counts one level of object nesting for as long as an object's own data is
// written or read.
class NestingGuard {
public:
    explicit NestingGuard(int& depth) : m_depth(depth) { ++m_depth; }
    // Runs on exceptions too, so a failed object doesn't leave the depth raised.
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& m_depth;
};

// These stand where an object's number would. Numbers count up from 0, so a negative code can't be
// mistaken for one.
constexpr int32_t kNullReference = -2;
constexpr int32_t kAgentByIdReference = -3;
constexpr int32_t kCloneRootReference = -4;

}  // namespace

struct OmbrelianArchive::ZState {
    z_stream stream{};
    // Set once zlib's init has succeeded; Release ends only a stream that was begun.
    bool started = false;
};

const char* OmbrelianArchive::HeaderText() { return kHeader; }

void OmbrelianArchive::SetCompressionLevelProvider(CompressionLevelProvider provider) { LevelProvider() = provider; }

int OmbrelianArchive::GetCompressionLevel() {
    CompressionLevelProvider provider = LevelProvider();
    return provider ? provider() : 6;
}

// Hands back the former identity, so a caller can put it back afterwards.
OmbrelianArchive::AgentIdentity OmbrelianArchive::SetAgentIdentity(const AgentIdentity& identity) {
    const AgentIdentity previous = Identity();
    Identity() = identity;
    return previous;
}

OmbrelianArchive::OmbrelianArchive(std::iostream& stream, int mode, bool skipVersionCheck) {
    Construct(&stream, &stream, mode, skipVersionCheck);
}

OmbrelianArchive::OmbrelianArchive(std::istream& stream, int mode, bool skipVersionCheck) {
    if (mode != Load)
        throw Exception("OBQ0009: Archive stream cannot be written");
    Construct(&stream, nullptr, mode, skipVersionCheck);
}

OmbrelianArchive::OmbrelianArchive(std::ostream& stream, int mode, bool skipVersionCheck) {
    if (mode != Save)
        throw Exception("OBQ0009: Archive stream cannot be read");
    Construct(nullptr, &stream, mode, skipVersionCheck);
}

// Common to the three constructors; any mode but Load means saving. The header goes out
// uncompressed, and the version is the first value inside the compressed stream, so the reader
// must set up inflate before it can check the version.
void OmbrelianArchive::Construct(std::istream* in, std::ostream* out, int mode, bool skipVersionCheck) {
    m_saving = (mode != Load);
    m_in = m_saving ? nullptr : in;
    m_out = m_saving ? out : nullptr;
    m_z = std::make_unique<ZState>();
    m_bufferSize = m_saving ? kBufferSize : kReadBufferSize;
    m_compressed.reset(new unsigned char[m_bufferSize]);
    m_plainSize = m_saving ? kBufferSize : kPlainReadSize;
    m_plain.reset(new unsigned char[m_plainSize]);

    try {
        if (m_saving) {
            if (deflateInit(&m_z->stream, GetCompressionLevel()) != Z_OK)
                throw Exception("OBQ0003: zlib failed to initialise");
            m_z->started = true;
            m_z->stream.next_out = m_compressed.get();
            m_z->stream.avail_out = kBufferSize;
            m_out->write(kHeader, kHeaderSize);
            // A failed write is only noted here; Finish reports it.
            if (!*m_out)
                m_writeFailed = true;
            m_fileVersion = GetCurrentVersion();
            WriteInt32(static_cast<int32_t>(m_fileVersion));
        } else {
            if (inflateInit(&m_z->stream) != Z_OK)
                throw Exception("OBQ0001: zlib failed to initialise");
            m_z->started = true;
            // Listed before anything is read, so that objects destroyed during reading are
            // reported to this reader from the start.
            m_nextReader = t_openReaders;
            t_openReaders = this;
            m_listedReader = true;
            char header[kHeaderSize];
            m_in->read(header, kHeaderSize);
            if (static_cast<size_t>(m_in->gcount()) != kHeaderSize || std::memcmp(header, kHeader, kHeaderSize) != 0)
                throw Exception("OBQ0002: Not a ombrelian archive");
            int32_t version = 0;
            ReadInt32(version);
            // Kept even when the check is skipped, so the file's own version stays known.
            m_fileVersion = version;
            if (!skipVersionCheck && version != GetCurrentVersion())
                FailCatalogue(archiveErrorOtherVersion, "OmbrelianArchive::OmbrelianArchive");
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the zlib state and the list entry
        // must be given up here.
        Release();
        throw;
    }
}

OmbrelianArchive::~OmbrelianArchive() {
    try {
        // After Finish or Abandon m_finished is set, and nothing more is written.
        if (!m_finished && m_saving)
            FinishWriting();
    } catch (...) {
        // The destructor finishes quietly; Finish reports failures.
    }
    Release();
}

// Frees objects whose reading failed and that no owner took in. With nothing refused and no
// failure it returns at once, leaving the objects read to their holders.
void OmbrelianArchive::FreeRefusedObjects(bool failed) noexcept {
    if (m_refusedObjects.empty() && !failed)
        return;
    // Innermost refusals were entered first; an object freed here may free
    // others it had taken in, which the open-readers list then clears.
    for (size_t index : m_refusedObjects) {
        PersistantObject* object = index < m_objects.size() ? m_objects[index] : nullptr;
        // An owner took it in while it was being read: the owner frees it.
        if (!object || m_ownedObjects.count(object))
            continue;
        // Taken out of the table before it is freed, so the table doesn't keep the address of a
        // dead object.
        DropObject(index);
        if (m_objectsIndexed)
            m_objectIndices.Erase(object);
        // Agents go through the discard callback instead of delete; with no callback set they are
        // left alone.
        if (object->IsAgent()) {
            if (Identity().discard)
                Identity().discard(*object);
        } else {
            delete object;
        }
    }
    m_refusedObjects.clear();
    m_ownedObjects.clear();
    m_claimedObjects.clear();
    // Agents keep themselves alive by their own handle, so one read whole
    // but held only by refused objects would stay: every agent a failed read
    // made is let go of (the agent code kills those already registered).
    if (Identity().discard)
        for (PersistantObject* object : m_objects)
            if (object && object->IsAgent())
                Identity().discard(*object);
}

// Gives up all the archive holds, and a repeated call changes nothing. Refused objects go first,
// while the reader is still listed: freeing one may destroy others, and the list is how this
// reader hears of it.
void OmbrelianArchive::Release() noexcept {
    // An exception from outside the archive doesn't set m_failed; more exceptions in flight than
    // at the start show that one is passing through.
    if (!m_saving && !m_finished)
        FreeRefusedObjects(m_failed || std::uncaught_exceptions() > m_uncaughtAtStart);
    if (m_z && m_z->started) {
        if (m_saving)
            deflateEnd(&m_z->stream);
        else
            inflateEnd(&m_z->stream);
        m_z->started = false;
    }
    if (m_listedReader) {
        // Walks the links rather than the readers, so removing the first needs no special case.
        // The list belongs to the thread, so a reader must be released on the thread that opened
        // it.
        for (OmbrelianArchive** link = &t_openReaders; *link; link = &(*link)->m_nextReader) {
            if (*link == this) {
                *link = m_nextReader;
                break;
            }
        }
        m_listedReader = false;
    }
    // A finished reader hands out no more objects.
    m_objects.clear();
    m_objectLows.clear();
    m_objectIndices.Clear();
    m_objectsIndexed = false;
    m_cloneRoot = nullptr;
    m_finished = true;
}

// Adds the object to the table together with the low 32 bits of its address. The first object sets
// the shared high part: after one at 0x7f1200001000, another at 0x7f1200002040 is stored as
// 0x2040, while one at 0x7f1300000010 has a different high part and is stored as 0.
void OmbrelianArchive::EnterObject(PersistantObject* object) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(object);
    constexpr uintptr_t kHighMask = ~static_cast<uintptr_t>(0xFFFFFFFFu);
    if (m_objects.empty())
        m_objectsHigh = address & kHighMask;
    m_objectLows.push_back((address & kHighMask) == m_objectsHigh ? static_cast<uint32_t>(address) : 0);
    try {
        m_objects.push_back(object);
    } catch (...) {
        // Undone so that both lists keep the same length and one index serves both.
        m_objectLows.pop_back();
        throw;
    }
}

// Strikes the object from each reader open on this thread. Only its address is compared, so it may
// already be partly destroyed.
void OmbrelianArchive::ObjectDestroyed(const PersistantObject* object) noexcept {
    for (OmbrelianArchive* reader = t_openReaders; reader; reader = reader->m_nextReader) {
        reader->ForgetObject(object);
        if (reader->m_cloneRoot == object)
            reader->m_cloneRoot = nullptr;
    }
}

// Strikes one object from the table and the ownership sets. The address index is built at the
// first destruction, so an archive that sees none doesn't pay for it; from then on
// ReadObjectInFull enters new objects as well.
void OmbrelianArchive::ForgetObject(const PersistantObject* object) noexcept {
    // Its address may be reused by an object read later.
    m_ownedObjects.erase(object);
    m_claimedObjects.erase(object);
    if (m_lastMade == object)
        m_lastMade = nullptr;
    if (!m_objectsIndexed) {
        try {
            for (size_t i = 0; i < m_objects.size(); ++i) {
                // Slots already struck are null and have no address to enter.
                if (m_objects[i])
                    m_objectIndices.Insert(m_objects[i], i);
            }
            m_objectsIndexed = true;
        } catch (...) {
            // No memory for the index: this once, a search does.
            m_objectIndices.Clear();
            for (size_t i = 0; i < m_objects.size(); ++i) {
                if (m_objects[i] == object)
                    DropObject(i);
            }
            // m_objectsIndexed stays false, so the next destroyed object tries to build the index
            // again.
            return;
        }
    }
    const size_t found = m_objectIndices.Find(object);
    if (found != ObjectIndex::npos) {
        DropObject(found);
        m_objectIndices.Erase(object);
    }
}

// For a writer, ends the zlib stream and then reports any stream failure since the start.
// Resources are released before the exception is thrown, so the destructor has nothing left to
// write.
void OmbrelianArchive::Finish() {
    if (m_finished)
        return;
    if (m_saving) {
        FinishWriting();
        Release();
        if (m_writeFailed)
            Fail("OBQ0005: Archive could not be written");
    } else {
        Release();
    }
}

void OmbrelianArchive::Abandon() noexcept {
    if (m_finished)
        return;
    // Makes Release treat the reading as failed. A writer's zlib stream is dropped without its
    // ending, so what has reached the output is not a complete archive.
    m_failed = true;
    Release();
}

void OmbrelianArchive::Fail(const std::string& text) const {
    // Noted before throwing, so that the objects are still cleaned up when a caller catches the
    // exception and lets the archive go later.
    m_failed = true;
    throw Exception(text);
}

void OmbrelianArchive::FailCatalogue(int index, const char* source) const {
    m_failed = true;
    throw Exception(ErrorMessageHandler::Format("archive_error", index, source));
}

// Values other than 1 and 2 turn clone mode off.
void OmbrelianArchive::SetCloneMode(int mode) { m_cloneMode = (mode == 1 || mode == 2) ? mode : 0; }

// ---------------------------------------------------------------- writing

void OmbrelianArchive::WriteCompressed(size_t count) {
    if (count == 0)
        return;
    // Failure is remembered, not thrown, so writing goes on until Finish.
    m_out->write(reinterpret_cast<const char*>(m_compressed.get()), static_cast<std::streamsize>(count));
    if (!*m_out)
        m_writeFailed = true;
}

// Compresses everything staged in the plain buffer; with finish, ends the
// zlib stream as well.
void OmbrelianArchive::CompressPlain(bool finish) {
    z_stream& z = m_z->stream;
    z.next_in = m_plain.get();
    z.avail_in = static_cast<uInt>(m_plainEnd);
    for (;;) {
        int result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            Fail("OBQ0006: Archive data could not be compressed");
        // Output leaves only when the buffer is full or the stream has ended, so compressed bytes
        // may wait here between calls. A full buffer has avail_out 0 and is written whole; at the
        // end only the used part is.
        if (z.avail_out == 0 || (finish && result == Z_STREAM_END)) {
            WriteCompressed(kBufferSize - z.avail_out);
            z.next_out = m_compressed.get();
            z.avail_out = kBufferSize;
        }
        // Without finish, the work is done once zlib has taken all input. With it, deflate must be
        // called until it reports the end, as its last bytes may need several buffers.
        if (finish ? result == Z_STREAM_END : z.avail_in == 0)
            break;
    }
    m_plainEnd = 0;
}

// Does nothing for a reader, a released archive or one whose zlib stream was not begun. It leaves
// m_finished alone; Release sets that.
void OmbrelianArchive::FinishWriting() {
    if (m_finished || !m_saving || !m_z->started)
        return;
    CompressPlain(true);
    m_out->flush();
    if (!*m_out)
        m_writeFailed = true;
}

void OmbrelianArchive::WriteBytesInPieces(const void* data, size_t count) {
    if (!m_saving || m_finished)
        Fail("OBQ0009: Archive is not open for writing");
    const unsigned char* from = static_cast<const unsigned char*>(data);
    while (count > 0) {
        // There is room for at least one byte here, since a full buffer is compressed at once
        // below. With 10 bytes free and 25 to store, 10 go in, the buffer is compressed, and the
        // other 15 start it afresh.
        size_t take = std::min(count, kBufferSize - m_plainEnd);
        std::memcpy(m_plain.get() + m_plainEnd, from, take);
        m_plainEnd += take;
        from += take;
        count -= take;
        if (m_plainEnd == kBufferSize)
            CompressPlain(false);
    }
}

void OmbrelianArchive::WriteStringInPieces(const std::string& text) {
    // The same limit that the plain ReadString applies, so a string accepted here can be read
    // back.
    if (text.size() > kMaxStringLength)
        Fail("OBQ0007: Archive string is too long");
    WriteInt32(static_cast<int32_t>(text.size()));
    WriteBytes(text.data(), text.size());
}

// Null is stored as an empty string, so the two can't be told apart on reading.
void OmbrelianArchive::WriteCString(const char* text) { WriteString(text ? text : ""); }

// The fields go out in alphabetical order, not in order of size or time. ReadSystemTime repeats
// this order, and the two must change together.
void OmbrelianArchive::WriteSystemTime(const SYSTEMTIME& time) {
    WriteInt16(time.wDay);
    WriteInt16(time.wDayOfWeek);
    WriteInt16(time.wHour);
    WriteInt16(time.wMilliseconds);
    WriteInt16(time.wMinute);
    WriteInt16(time.wMonth);
    WriteInt16(time.wSecond);
    WriteInt16(time.wYear);
}

void OmbrelianArchive::WriteVector2D(const Vector2D& vector) {
    WriteInt32(vector.x);
    WriteInt32(vector.y);
}

void OmbrelianArchive::WriteFloatRect(const FloatRect& rect) {
    WriteInt32(rect.left);
    WriteInt32(rect.top);
    WriteInt32(rect.right);
    WriteInt32(rect.bottom);
}

// ReadIntRect takes the sides back in this same order.
void OmbrelianArchive::WriteIntRect(const IntRect& rect) {
    WriteInt32(static_cast<int32_t>(rect.left));
    WriteInt32(static_cast<int32_t>(rect.top));
    WriteInt32(static_cast<int32_t>(rect.right));
    WriteInt32(static_cast<int32_t>(rect.bottom));
}

// Starts with a code: a negative one for special references, else the object's number. A number
// seen before ends the record; a new one is followed by the class index, the class name if that is
// new, and the data between two marker strings. Two objects of a class Foo begin 0, 0, "Foo" and
// 1, 0; a second reference to the first is just 0.
void OmbrelianArchive::WriteObject(const PersistantObject* object) {
    if (!object) {
        WriteInt32(kNullReference);
        return;
    }
    // In clone mode only the first agent met is written in full, as the root. Later references to
    // it get their own code, and other agents become null in mode 1 or a unique id in mode 2. This
    // comes before the lookup of known objects, so a repeated root is written as the root code and
    // not as its number.
    if (m_cloneMode != 0 && object->IsAgent()) {
        ++m_agentCount;
        if (m_agentCount == 1) {
            m_cloneRoot = object;
        } else if (object == m_cloneRoot) {
            WriteInt32(kCloneRootReference);
            return;
        } else if (m_cloneMode == 1) {
            WriteInt32(kNullReference);
            return;
        } else {
            const AgentIdentity& identity = Identity();
            if (!identity.uniqueIdOf)
                Fail("OBQ0010: Agents cannot be referred to by identity here");
            WriteInt32(kAgentByIdReference);
            WriteInt32(static_cast<int32_t>(identity.uniqueIdOf(*object)));
            return;
        }
    }

    auto known = m_objectIds.find(object);
    if (known != m_objectIds.end()) {
        WriteInt32(known->second);
        return;
    }
    // Each level is a recursive call of Write, so the limit keeps a long chain of objects from
    // using up the stack.
    if (m_nesting >= kMaxObjectNesting)
        Fail("OBQ0011: Objects nest too deeply in the archive");
    // The count before entry is the next number, matching the size of the reader's table at the
    // same point.
    int32_t id = static_cast<int32_t>(m_objectIds.size());
    // Entered before its data, so references back to it write only the id.
    m_objectIds.emplace(object, id);
    WriteInt32(id);

    const char* className = object->GetClassName();
    auto classEntry = m_classIndices.find(std::string_view(className ? className : ""));
    if (classEntry != m_classIndices.end()) {
        WriteInt32(classEntry->second);
    } else {
        int32_t index = static_cast<int32_t>(m_classIndices.size());
        m_classIndices.emplace(className ? className : "", index);
        WriteInt32(index);
        WriteCString(className);
    }
    // The reader skips both markers by their length without comparing them, but it does expect two
    // strings here.
    WriteCString("OBST");
    {
        NestingGuard guard(m_nesting);
        object->Write(*this);
    }
    WriteCString("OBEN");
}

// Stores the value and gives its address the next number, counted apart from objects. The third
// target gets 2, and later references write that 2.
void OmbrelianArchive::WriteFloatRefTarget(const float& value) {
    WriteInt32(value);
    int32_t index = static_cast<int32_t>(m_floatIndices.size());
    if (!m_floatIndices.emplace(&value, index).second)
        FailCatalogue(archiveErrorTargetWrittenTwice, "OmbrelianArchive::WriteFloatRef");
}

void OmbrelianArchive::WriteFloatRef(const float* pointer) {
    if (!pointer) {
        WriteInt32(static_cast<int32_t>(-1));
        return;
    }
    auto found = m_floatIndices.find(pointer);
    // A target must be written before any reference to it, since its number is given only then.
    if (found == m_floatIndices.end())
        FailCatalogue(archiveErrorNotATarget, "OmbrelianArchive::WriteFloatRef");
    WriteInt32(found->second);
}

// ---------------------------------------------------------------- reading

// Inflates the next plain bytes: until the plain buffer is full, the zlib
// stream ends or the input runs out. Nothing at all to deliver is an error.
void OmbrelianArchive::Refill(bool endAllowed) {
    // Callers come here only with the plain buffer used up, because its contents are thrown away
    // below.
    if (m_saving || m_finished)
        Fail("OBQ0009: Archive is not open for reading");
    z_stream& z = m_z->stream;
    m_plainPos = 0;
    m_plainEnd = 0;
    z.next_out = m_plain.get();
    z.avail_out = static_cast<uInt>(m_plainSize);
    while (z.avail_out > 0 && !m_zlibEnded) {
        if (z.avail_in == 0) {
            if (m_inputEnded)
                break;
            m_in->read(reinterpret_cast<char*>(m_compressed.get()), static_cast<std::streamsize>(m_bufferSize));
            std::streamsize got = m_in->gcount();
            // A short read means the input has ended; the bytes that did arrive are still
            // inflated.
            if (got < static_cast<std::streamsize>(m_bufferSize))
                m_inputEnded = true;
            z.next_in = m_compressed.get();
            z.avail_in = static_cast<uInt>(got);
            if (got == 0)
                break;
        }
        int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // Ends the loop, so input after the zlib stream is not interpreted.
            m_zlibEnded = true;
        } else if (result == Z_BUF_ERROR) {
            // No progress was possible: more input is needed.
            if (z.avail_in != 0)
                Fail("OBQ0006: Archive data is damaged");
        } else if (result != Z_OK) {
            Fail("OBQ0006: Archive data is damaged");
        }
    }
    m_plainEnd = m_plainSize - z.avail_out;
    // Partial data is handed out first, and the error comes with the next call. Even when an end
    // is allowed, zlib must have reported it: input that merely stops still counts as cut off.
    if (m_plainEnd == 0 && !(endAllowed && m_zlibEnded))
        Fail("OBQ0004: Archive data ends early");
}

bool OmbrelianArchive::AtEnd() {
    if (m_saving)
        return false;
    // When the last data byte has been used, zlib may still have its closing checksum to read.
    // Such a refill delivers nothing but sets m_zlibEnded, and the next round returns true.
    while (PlainAvailable() == 0) {
        if (m_zlibEnded)
            return true;
        Refill(true);
    }
    return false;
}

// A request may span several refills. If the archive ends early, the bytes copied so far stay in
// the caller's memory.
void OmbrelianArchive::ReadBytes(void* data, size_t count) {
    unsigned char* to = static_cast<unsigned char*>(data);
    while (count > 0) {
        if (PlainAvailable() == 0)
            Refill();
        size_t take = std::min(count, PlainAvailable());
        std::memcpy(to, m_plain.get() + m_plainPos, take);
        m_plainPos += take;
        to += take;
        count -= take;
    }
}

// Grows with the data instead of reserving count at once, so a damaged count doesn't lead to a
// huge allocation.
void OmbrelianArchive::ReadBytes(std::vector<unsigned char>& data, size_t count) {
    data.clear();
    while (count > 0) {
        if (PlainAvailable() == 0)
            Refill();
        size_t take = std::min(count, PlainAvailable());
        const unsigned char* from = m_plain.get() + m_plainPos;
        data.insert(data.end(), from, from + take);
        m_plainPos += take;
        count -= take;
    }
}

void OmbrelianArchive::ReadString(std::string& text) { ReadString(text, kMaxStringLength); }

void OmbrelianArchive::ReadString(std::string& text, size_t longest) {
    int32_t length;
    ReadInt32(length);
    // Tested before the cast, which would turn -1 into the largest size_t.
    if (length < 0)
        Fail("OBQ0007: Archive holds a negative length");
    if (static_cast<size_t>(length) > longest)
        Fail("OBQ0007: Archive holds a string longer than " + std::to_string(longest) + " bytes");
    text.clear();
    size_t remaining = static_cast<size_t>(length);
    // Filled as the data arrives: a huge length in a short archive ends with
    // the truncation error, not with a huge allocation.
    while (remaining > 0) {
        if (PlainAvailable() == 0)
            Refill();
        size_t take = std::min(remaining, PlainAvailable());
        text.append(reinterpret_cast<const char*>(m_plain.get() + m_plainPos), take);
        m_plainPos += take;
        remaining -= take;
    }
}

// Has no upper limit on the length, as nothing is stored.
void OmbrelianArchive::SkipStringInPieces() {
    int32_t length;
    ReadInt32(length);
    if (length < 0)
        Fail("OBQ0007: Archive holds a negative length");
    size_t remaining = static_cast<size_t>(length);
    while (remaining > 0) {
        if (PlainAvailable() == 0)
            Refill();
        size_t take = std::min(remaining, PlainAvailable());
        m_plainPos += take;
        remaining -= take;
    }
}

void OmbrelianArchive::ReadSystemTime(SYSTEMTIME& time) {
    ReadInt16(time.wDay);
    ReadInt16(time.wDayOfWeek);
    ReadInt16(time.wHour);
    ReadInt16(time.wMilliseconds);
    ReadInt16(time.wMinute);
    ReadInt16(time.wMonth);
    ReadInt16(time.wSecond);
    ReadInt16(time.wYear);
}

void OmbrelianArchive::ReadFloatRect(FloatRect& rect) {
    ReadInt32(rect.left);
    ReadInt32(rect.top);
    ReadInt32(rect.right);
    ReadInt32(rect.bottom);
}

void OmbrelianArchive::ReadIntRect(IntRect& rect) {
    int32_t v;
    ReadInt32(v);
    rect.left = v;
    ReadInt32(v);
    rect.top = v;
    ReadInt32(v);
    rect.right = v;
    ReadInt32(v);
    rect.bottom = v;
}

// Reads one reference, and the object itself at its first occurrence. The code is tried as a
// special reference, then as a known number, then as the next new one. The caller's pointer is set
// only on success, so a failed read leaves it as it was.
void OmbrelianArchive::ReadObjectInFull(PersistantObject*& object) {
    // Cleared first, so that for a null, a back reference or an agent found by id ThrowWrongClass
    // doesn't hand someone else's object over to be freed.
    m_lastMade = nullptr;
    int32_t code;
    ReadInt32(code);
    if (code == kNullReference) {
        object = nullptr;
        return;
    }
    if (code == kAgentByIdReference) {
        if (m_cloneMode != 2)
            Fail("OBQ0012: Archive refers to an agent outside clone mode");
        int32_t uniqueId;
        ReadInt32(uniqueId);
        const AgentIdentity& identity = Identity();
        // An id that can't be looked up gives null without an error, so callers must expect null.
        object = identity.findByUniqueId ? identity.findByUniqueId(uniqueId) : nullptr;
        return;
    }
    if (code == kCloneRootReference) {
        // The root can be gone: ObjectDestroyed clears it when that agent dies during reading.
        if (m_cloneMode == 0 || !m_cloneRoot)
            Fail("OBQ0012: Archive refers to a clone root it does not have");
        object = const_cast<PersistantObject*>(m_cloneRoot);
        return;
    }
    if (code >= 0 && static_cast<size_t>(code) < m_objects.size()) {
        object = m_objects[static_cast<size_t>(code)];
        if (!object)
            Fail("OBQ0015: Archive refers to an object that was freed while reading");
        return;
    }
    // New objects must arrive in unbroken order. With three in the table, codes 0 to 2 refer back,
    // 3 starts a new object and 4 is an error.
    if (code < 0 || static_cast<size_t>(code) != m_objects.size())
        Fail("OBQ0012: Archive refers to an object it does not hold");
    if (m_nesting >= kMaxObjectNesting)
        Fail("OBQ0011: Objects nest too deeply in the archive");

    int32_t classIndex;
    ReadInt32(classIndex);
    // An index equal to the count is allowed: it announces a new class, whose name comes next.
    if (classIndex < 0 || static_cast<size_t>(classIndex) > m_classNames.size())
        Fail("OBQ0013: Archive refers to a class it does not name");
    if (static_cast<size_t>(classIndex) == m_classNames.size()) {
        std::string name;
        ReadString(name);
        // Looked up once for each class name and kept even when null; the failure is raised below,
        // when an object is to be made.
        m_classFactories.push_back(ClassRegistry::Find(name.c_str()));
        m_classNames.push_back(std::move(name));
    }
    const std::string& className = m_classNames[static_cast<size_t>(classIndex)];
    const ClassRegistry::Factory factory = m_classFactories[static_cast<size_t>(classIndex)];
    PersistantObject* made = factory ? factory() : nullptr;
    if (!made)
        Fail("OBQ0014: Archive holds an object of unknown class " + className);
    if (m_cloneMode != 0 && made->IsAgent()) {
        // Counts as WriteObject does, so both sides take the same agent as the root.
        if (++m_agentCount == 1)
            m_cloneRoot = made;
    }
    // Entered before its data, so references back to it resolve.
    EnterObject(made);
    // Taken now, because objects nested in this one's data lengthen the table.
    const size_t index = m_objects.size() - 1;
    if (m_objectsIndexed)
        m_objectIndices.Insert(made, index);

    try {
        // The markers around the object's data say nothing a reader needs.
        SkipString();
        bool read = false;
        {
            NestingGuard guard(m_nesting);
            read = made->Read(*this);
        }
        // By index: the reads inside may have added class names.
        if (!read)
            Fail("OBQ0016: Archive holds an object that refused to be read: " +
                 m_classNames[static_cast<size_t>(classIndex)]);
        SkipString();
    } catch (...) {
        // Not deleted here, since objects read inside it may already point to it. Release frees
        // it, unless an owner has taken it in.
        m_refusedObjects.push_back(index);
        throw;
    }
    object = made;
    // Set after the nested reads, which leave their own object here.
    m_lastMade = made;
    m_lastMadeIndex = index;
}

// Tells the clean-up after a failed read that an owner will free this object. Marking it again
// does no harm, unlike claiming it again.
void OmbrelianArchive::MarkOwned(const PersistantObject& object) {
    if (!m_saving)
        m_ownedObjects.insert(&object);
}

void OmbrelianArchive::ClaimOwned(const PersistantObject& object) {
    if (m_saving)
        return;
    // A second claim would lead to the object being freed twice, so it counts as damage to the
    // archive.
    if (!m_claimedObjects.insert(&object).second)
        Fail(std::string("OBQ0017: Archive gives one object of class ") + object.GetClassName() + " two owners");
    MarkOwned(object);
}

void OmbrelianArchive::ThrowWrongClass(const PersistantObject& object, const char* expected) {
    // Made by the reference just read and refused by its reader: no one else
    // holds it.
    if (!m_saving && &object == m_lastMade) {
        m_refusedObjects.push_back(m_lastMadeIndex);
        // Keeps the same object from being entered for freeing a second time.
        m_lastMade = nullptr;
    }
    std::string expectedName = expected ? expected : "";
    int status = 0;
    // Expects the compiler's encoded type name and turns it into readable form for the message.
    // When that fails, the text is used as given. The result comes from malloc, so it must be
    // freed with free.
    char* demangled = abi::__cxa_demangle(expectedName.c_str(), nullptr, nullptr, &status);
    if (demangled) {
        if (status == 0)
            expectedName = demangled;
        std::free(demangled);
    }
    Fail(std::string("OBQ0008: Archive holds an object of class ") + object.GetClassName() + " where " + expectedName +
         " was expected");
}

void OmbrelianArchive::ReadFloatRefTarget(float& value) {
    ReadInt32(value);
    // The address itself is kept, so the float must stay where it is until the references to it
    // have been read.
    m_floats.push_back(&value);
}

void OmbrelianArchive::ReadFloatRef(float*& pointer) {
    int32_t index;
    ReadInt32(index);
    if (index == -1) {
        pointer = nullptr;
        return;
    }
    // Only targets already read can be referred to. After three targets, 0 to 2 are valid and 3
    // fails.
    if (index < 0 || static_cast<size_t>(index) >= m_floats.size())
        FailCatalogue(archiveErrorTargetNeverWritten, "OmbrelianArchive::ReadFloatRef");
    pointer = m_floats[static_cast<size_t>(index)];
}

// Stores x before y, as ReadIntPoint expects.
void WriteIntPoint(OmbrelianArchive& archive, const IntPoint& point) {
    archive.WriteInt32(static_cast<int32_t>(point.x));
    archive.WriteInt32(static_cast<int32_t>(point.y));
}

void ReadIntPoint(OmbrelianArchive& archive, IntPoint& point) {
    int32_t v;
    archive.ReadInt32(v);
    point.x = v;
    archive.ReadInt32(v);
    point.y = v;
}
