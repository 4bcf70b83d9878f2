#pragma once
// The engine's one serialisation format: a fixed 79-byte plain header, then
// one zlib stream holding the version (12) and whatever the caller writes.
// Reader and writer ask for exactly the same sequence of primitives; nothing
// else frames the data.
//
// Archives come from other players and from damaged disks, so the reader
// trusts nothing it reads: lengths and counts never size an allocation
// (strings fill in pieces as the data arrives), object references are checked
// against what has been read, and running out of data or a damaged stream is
// an OmbrelianArchive::Exception, never a crash or a wait.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/BasicException.h"
#include "common/ClassRegistry.h"
#include "common/FloatRect.h"
#include "common/IntRect.h"
#include "common/LittleEndian.h"
#include "common/ObjectIndex.h"
#include "common/PersistantObject.h"
#include "common/SystemTime.h"
#include "common/Vector2D.h"

class PersistantObject;

class OmbrelianArchive {
public:
    // Mode numbers of the constructor.
    enum Mode { Save = 0, Load = 1 };

    class Exception : public BasicException {
    public:
        using BasicException::BasicException;
    };

    static constexpr size_t kHeaderSize = 79;
    // The version new archives carry, and the oldest whose objects the
    // readers still take.
    static constexpr int kCurrentVersion = 12;
    static constexpr int kOldestObjectVersion = 3;
    // Bytes staged for compression at a time, and taken from the stream at a
    // time when reading.
    static constexpr size_t kBufferSize = 16384;
    static constexpr size_t kReadBufferSize = 65536;
    // Bytes inflated at a time when reading: long runs between calls, and
    // few copies into zlib's window at the end of each, while the buffer
    // still stays in a core's own cache.
    static constexpr size_t kPlainReadSize = 262144;
    // How deep objects may nest inside each other's data (write and read).
    static constexpr int kMaxObjectNesting = 1024;

    // The stream is binary, positioned at the archive's start, and must
    // outlive the archive. Load reads and checks the header and the version
    // (skipVersionCheck accepts any version); Save writes the header and the
    // version. Throws Exception; a constructor that throws leaves no archive.
    OmbrelianArchive(std::iostream& stream, int mode, bool skipVersionCheck = false);
    OmbrelianArchive(std::istream& stream, int mode = Load, bool skipVersionCheck = false);
    OmbrelianArchive(std::ostream& stream, int mode = Save, bool skipVersionCheck = false);
    // Finishes quietly: a writer compresses what is staged and ends the
    // stream. Call Finish first to hear about a failed write.
    ~OmbrelianArchive();

    OmbrelianArchive(const OmbrelianArchive&) = delete;
    OmbrelianArchive& operator=(const OmbrelianArchive&) = delete;

    // Writer: compresses what is staged, ends the zlib stream and flushes;
    // throws Exception when the stream failed (disk full, closed stream).
    // Reader: ends the inflater. Later calls do nothing.
    void Finish();

    bool IsSaving() const { return m_saving; }
    bool IsLoading() const { return !m_saving; }
    // The version read from the stream (12 when writing).
    int GetFileVersion() const { return m_fileVersion; }
    static int GetCurrentVersion() { return kCurrentVersion; }

    // 0 normal, 1 other agents become null, 2 other agents stay the same
    // agents. Set right after construction, before any object goes through.
    void SetCloneMode(int mode);
    int GetCloneMode() const { return m_cloneMode; }
    // In clone mode, the agents gone through so far, the clone root first.
    int GetCloneAgentCount() const { return m_agentCount; }

    // Set by a reader that rebuilds creature bodies itself; false at first.
    void SetDeferBodyRebuild(bool defer) { m_deferBodyRebuild = defer; }
    bool GetDeferBodyRebuild() const { return m_deferBodyRebuild; }

    // 32-bit fields: integers, enumerations, floats (their IEEE bits), bools
    // (0 or 1; any non-zero value reads as true). Fixed-size fields are read
    // straight from the inflated buffer while it holds them.
    // Fields written while the staging buffer has room for them are copied
    // in here; the rest go through the out-of-line path, which compresses a
    // full buffer (so compression sees the same pieces either way).
    void WriteInt32(int32_t value) {
        unsigned char bytes[4];
        PutU32(bytes, static_cast<uint32_t>(value));
        WriteBytes(bytes, 4);
    }
    void WriteInt32(uint32_t value) { WriteInt32(static_cast<int32_t>(value)); }
    void WriteInt32(float value) { WriteInt32(std::bit_cast<int32_t>(value)); }
    void WriteInt32(bool value) { WriteInt32(static_cast<int32_t>(value ? 1 : 0)); }
    void ReadInt32(int32_t& value) {
        if (PlainAvailable() >= 4) {
            value = static_cast<int32_t>(GetU32(m_plain.get() + m_plainPos));
            m_plainPos += 4;
        } else {
            unsigned char bytes[4];
            ReadBytes(bytes, 4);
            value = static_cast<int32_t>(GetU32(bytes));
        }
    }
    void ReadInt32(uint32_t& value) {
        int32_t v;
        ReadInt32(v);
        value = static_cast<uint32_t>(v);
    }
    void ReadInt32(float& value) {
        int32_t v;
        ReadInt32(v);
        value = std::bit_cast<float>(v);
    }
    void ReadInt32(bool& value) {
        int32_t v;
        ReadInt32(v);
        value = (v != 0);
    }

    void WriteInt16(int16_t value) {
        unsigned char bytes[2];
        PutU16(bytes, static_cast<uint16_t>(value));
        WriteBytes(bytes, 2);
    }
    void WriteInt16(uint16_t value) { WriteInt16(static_cast<int16_t>(value)); }
    void ReadInt16(int16_t& value) {
        uint16_t v;
        ReadInt16(v);
        value = static_cast<int16_t>(v);
    }
    void ReadInt16(uint16_t& value) {
        if (PlainAvailable() >= 2) {
            value = GetU16(m_plain.get() + m_plainPos);
            m_plainPos += 2;
        } else {
            unsigned char bytes[2];
            ReadBytes(bytes, 2);
            value = GetU16(bytes);
        }
    }

    // Bytes, characters and bools (0 or 1).
    void WriteByte(unsigned char value) { WriteBytes(&value, 1); }
    void WriteByte(signed char value) { WriteByte(static_cast<unsigned char>(value)); }
    void WriteByte(char value) { WriteByte(static_cast<unsigned char>(value)); }
    void WriteByte(bool value) { WriteByte(static_cast<unsigned char>(value ? 1 : 0)); }
    void ReadByte(unsigned char& value) {
        if (PlainAvailable() >= 1)
            value = m_plain[m_plainPos++];
        else
            ReadBytes(&value, 1);
    }
    void ReadByte(signed char& value) {
        unsigned char v;
        ReadByte(v);
        value = static_cast<signed char>(v);
    }
    void ReadByte(char& value) {
        unsigned char v;
        ReadByte(v);
        value = static_cast<char>(v);
    }
    void ReadByte(bool& value) {
        unsigned char v;
        ReadByte(v);
        value = (v != 0);
    }

    // int32 length, then the characters; no terminator.
    void WriteString(const std::string& text) {
        const size_t size = text.size();
        if (size <= kMaxStringLength && size + 4 < WriteRoom()) {
            unsigned char* at = m_plain.get() + m_plainEnd;
            PutU32(at, static_cast<uint32_t>(size));
            std::memcpy(at + 4, text.data(), size);
            m_plainEnd += size + 4;
            return;
        }
        WriteStringInPieces(text);
    }
    void WriteCString(const char* text);
    void ReadString(std::string& text);
    // The same, refusing (OBQ0007) a string longer than longest before any
    // of it is read: for readers of files made elsewhere, which bound each
    // text by what it may hold.
    void ReadString(std::string& text, size_t longest);

    void WriteSystemTime(const SYSTEMTIME& time);
    void ReadSystemTime(SYSTEMTIME& time);
    void WriteVector2D(const Vector2D& vector);
    void ReadVector2D(Vector2D& vector) {
        ReadInt32(vector.x);
        ReadInt32(vector.y);
    }
    void WriteFloatRect(const FloatRect& rect);
    void ReadFloatRect(FloatRect& rect);
    void WriteIntRect(const IntRect& rect);
    void ReadIntRect(IntRect& rect);

    // Reader: true when every byte of the compressed stream has been read.
    // A stream that stops before its end, or is damaged, throws instead.
    bool AtEnd();

    // Exactly the given number of raw bytes, no length.
    void WriteBytes(const void* data, size_t count) {
        if (count < WriteRoom()) {
            std::memcpy(m_plain.get() + m_plainEnd, data, count);
            m_plainEnd += count;
            return;
        }
        WriteBytesInPieces(data, count);
    }
    void ReadBytes(void* data, size_t count);
    // The same raw bytes into a vector that grows as the data arrives, so a
    // count taken from the file never sizes an allocation by itself.
    void ReadBytes(std::vector<unsigned char>& data, size_t count);

    // Object references: null, an object already in this archive, or a new
    // object with its class and its own data between "OBST" and "OBEN".
    // A new object whose Read answers false is an archive error ("OBQ0016").
    // The pointer is handed out only once the object is read whole: an
    // object whose read was refused belongs to no one, and the archive frees
    // it when it is finished or destroyed (agents through the agent code's
    // discard, since handles may still count them). What such an object had
    // taken in goes with it. References back to an object still being read
    // resolve to it, so objects may refer to each other in cycles.
    void WriteObject(const PersistantObject* object);
    // A reference back to an object already read is most of what a saved
    // world holds: it is resolved here, in the reader's own loop, so that the
    // lookups of several references are under way at once.
    void ReadObject(PersistantObject*& object) {
        if (PlainAvailable() >= 4) {
            const uint32_t code = GetU32(m_plain.get() + m_plainPos);
            if (code < m_objectLows.size()) {
                const uint32_t low = m_objectLows[code];
                if (low != 0) {
                    m_plainPos += 4;
                    m_lastMade = nullptr;
                    object = reinterpret_cast<PersistantObject*>(m_objectsHigh | low);
                    return;
                }
            }
        }
        ReadObjectInFull(object);
    }
    // Whether object is the one the last ReadObject made anew (not one it
    // found already read): a caller that owns what it is handed new knows
    // what it must free.
    bool IsNewlyMade(const PersistantObject* object) const { return object && object == m_lastMade; }
    // The reader gives up on what it read without an archive error: the
    // archive lets go of what it made as after a refused read.
    void Abandon() noexcept;
    // A reader that keeps an object it was handed as its owner says so, even
    // for one still being read (reached by a reference back to it): should
    // that object's read be refused, its owner frees it, not the archive.
    void MarkOwned(const PersistantObject& object);
    // A reader that owns what it is handed (and frees it with itself) claims
    // it: an object claimed by a second owner in the same archive is an
    // archive error ("OBQ0017"), since each owner would free it. A claimed
    // object is owned as MarkOwned says.
    void ClaimOwned(const PersistantObject& object);

    // Floats that later references may point at, and references to them.
    void WriteFloatRefTarget(const float& value);
    void WriteFloatRef(const float* pointer);
    void ReadFloatRefTarget(float& value);
    void ReadFloatRef(float*& pointer);

    // Called by every persistent object's destructor: a reader that frees an
    // object it was given (replacing it by one of its own) leaves the archive
    // no dangling entry, and a later reference to that object is an archive
    // error rather than a pointer to freed memory.
    static void ObjectDestroyed(const PersistantObject* object) noexcept;

    // Raises "OBQ0008" for an object read where another class was expected;
    // one the reference had just made is freed with the refused ones.
    [[noreturn]] void ThrowWrongClass(const PersistantObject& object, const char* expected);

    // Clone mode 2 names agents other than the clone root by their unique id.
    // The agent code installs how an agent's id is found and how an id finds
    // its live agent (null when it is gone). Without it no agent resolves.
    struct AgentIdentity {
        int (*uniqueIdOf)(const PersistantObject& agent) = nullptr;
        PersistantObject* (*findByUniqueId)(int uniqueId) = nullptr;
        // Lets go of an agent whose read was refused; without it such an
        // agent is left alone.
        void (*discard)(PersistantObject& agent) = nullptr;
    };
    // Answers the identity it replaces, for a reader that installs its own
    // for a while.
    static AgentIdentity SetAgentIdentity(const AgentIdentity& identity);

    // The deflate level of new archives. The application installs the world's
    // "engine_zlib_compression"; until then (or with none installed) 6.
    using CompressionLevelProvider = int (*)();
    static void SetCompressionLevelProvider(CompressionLevelProvider provider);
    static int GetCompressionLevel();

    // The fixed header text and its two final bytes.
    static const char* HeaderText();

private:
    struct ZState;

    static constexpr size_t kMaxStringLength = 0x7FFFFFFF;

    void Construct(std::istream* in, std::ostream* out, int mode, bool skipVersionCheck);
    // Bytes that may be staged without filling the buffer; none unless the
    // archive is open for writing.
    size_t WriteRoom() const { return (m_saving && !m_finished) ? kBufferSize - m_plainEnd : 0; }
    void WriteBytesInPieces(const void* data, size_t count);
    void WriteStringInPieces(const std::string& text);
    void Release() noexcept;
    void FinishWriting();
    void CompressPlain(bool finish);
    void WriteCompressed(size_t count);
    void Refill(bool endAllowed = false);
    // Every kind of reference, a new object with its data included.
    void ReadObjectInFull(PersistantObject*& object);
    // Reads a string's length and passes over its characters. Short
    // markers lie whole in the buffer nearly always.
    void SkipString() {
        if (PlainAvailable() >= 4) {
            const uint32_t length = GetU32(m_plain.get() + m_plainPos);
            if (length <= PlainAvailable() - 4) {
                m_plainPos += 4 + length;
                return;
            }
        }
        SkipStringInPieces();
    }
    void SkipStringInPieces();
    // Forgets a freed object: a later reference to it is an archive error.
    void ForgetObject(const PersistantObject* object) noexcept;
    // Frees the objects whose reads were refused, newest first; after a
    // failed read, lets go of every agent the read made as well.
    void FreeRefusedObjects(bool failed) noexcept;
    // Enters a new object at the end of both tables, or at neither.
    void EnterObject(PersistantObject* object);
    void DropObject(size_t index) noexcept {
        m_objects[index] = nullptr;
        m_objectLows[index] = 0;
    }
    size_t PlainAvailable() const { return m_plainEnd - m_plainPos; }
    [[noreturn]] void Fail(const std::string& text) const;
    [[noreturn]] void FailCatalogue(int index, const char* source) const;

    std::istream* m_in = nullptr;
    std::ostream* m_out = nullptr;
    bool m_saving = false;
    bool m_finished = false;
    // An archive error was raised, or the reader abandoned the read.
    mutable bool m_failed = false;
    // Exceptions under way when the archive was made: more when it is
    // destroyed means the read ended by one.
    int m_uncaughtAtStart = std::uncaught_exceptions();
    bool m_writeFailed = false;
    int m_fileVersion = 12;
    std::unique_ptr<ZState> m_z;

    size_t m_bufferSize = kBufferSize;  // of m_compressed
    size_t m_plainSize = kBufferSize;
    std::unique_ptr<unsigned char[]> m_compressed;
    std::unique_ptr<unsigned char[]> m_plain;
    size_t m_plainPos = 0;
    size_t m_plainEnd = 0;  // writing: bytes staged; reading: bytes inflated
    bool m_inputEnded = false;
    bool m_zlibEnded = false;

    // Writing.
    // Hashed: a saved world holds hundreds of thousands of objects.
    std::unordered_map<const PersistantObject*, int32_t> m_objectIds;
    std::map<std::string, int32_t, std::less<>> m_classIndices;
    std::unordered_map<const float*, int32_t> m_floatIndices;
    // Reading.
    std::vector<PersistantObject*> m_objects;  // null once freed
    // The low halves of the same addresses, for objects whose upper half is
    // m_objectsHigh (0 for the others and the freed): half the size, so that
    // random references back miss the cache less often. The full table
    // answers whatever this one does not.
    std::vector<uint32_t> m_objectLows;
    uintptr_t m_objectsHigh = 0;
    // Where each object stands in m_objects, made only when an object is
    // freed while the archive is open (the index finds it to forget it).
    ObjectIndex m_objectIndices;
    bool m_objectsIndexed = false;
    std::vector<std::string> m_classNames;
    std::vector<ClassRegistry::Factory> m_classFactories;  // beside the names
    std::vector<float*> m_floats;
    std::vector<size_t> m_refusedObjects;  // indexes into m_objects
    std::unordered_set<const PersistantObject*> m_ownedObjects;
    // Objects an owning read took; each may have one owner.
    std::unordered_set<const PersistantObject*> m_claimedObjects;
    // The object the last ReadObject made and read whole, which a caller
    // refusing its class leaves to no one.
    const PersistantObject* m_lastMade = nullptr;
    size_t m_lastMadeIndex = 0;

    int m_cloneMode = 0;
    int m_agentCount = 0;
    const PersistantObject* m_cloneRoot = nullptr;
    int m_nesting = 0;
    bool m_deferBodyRebuild = false;
    // The open readers of this thread, newest first, told of freed objects.
    OmbrelianArchive* m_nextReader = nullptr;
    bool m_listedReader = false;
};

// IntPoint: x then y, two int32.
void WriteIntPoint(OmbrelianArchive& archive, const IntPoint& point);
void ReadIntPoint(OmbrelianArchive& archive, IntPoint& point);

// Reads an object reference into a pointer of the expected class. An object
// of another class is an archive error ("OBQ0008").
template <class T>
void ReadObjectPointer(OmbrelianArchive& archive, T*& pointer) {
    PersistantObject* object = nullptr;
    archive.ReadObject(object);
    if (!object) {
        pointer = nullptr;
        return;
    }
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        archive.ThrowWrongClass(*object, typeid(T).name());
    pointer = typed;
}

// Reads an object reference that the holder owns: null, or a T that no other
// holder in this archive owns. Another class is "OBQ0008", an object owned
// already "OBQ0017"; either way the pointer is left null, so that the holder
// never frees what is not its own.
template <class T>
void ReadOwnedObjectPointer(OmbrelianArchive& archive, T*& pointer) {
    pointer = nullptr;
    T* typed = nullptr;
    ReadObjectPointer(archive, typed);
    if (typed)
        archive.ClaimOwned(*typed);
    pointer = typed;
}
