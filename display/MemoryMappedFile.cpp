/*
 * Presents a file's bytes as one block of memory with a bounds-checked cursor. Mapping a named
 * file goes through MapOpenFile and mapping a window through its constructor; ReadWhole fills the
 * caller's buffer instead. Each leaves m_data, m_size and a cursor of 0, so the reads and writes
 * that follow work alike on all of them. Open, CreateEmpty and ReadWhole call Close first, so one
 * object can be used for file after file. The cursor stays within 0 .. m_size, and the bounds
 * checks rely on that.
 */
#include "display/MemoryMappedFile.h"

#include <cstring>

#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "common/LittleEndian.h"

namespace {

// Write access gives a view whose changes reach the file; anything else gives a private one, whose
// changes stay in memory.
platform::ViewAccess ViewAccessFor(std::uint32_t desiredAccess) {
    return (desiredAccess & GENERIC_WRITE) ? platform::ViewAccess::SharedWrite : platform::ViewAccess::PrivateWrite;
}

MemoryMappedFile::MemoryMappedFileException ViewFailure(const char* source, int error, std::uint16_t number) {
    return MemoryMappedFile::MemoryMappedFileException(
        ErrorMessageHandler::Format("file_error", fileErrorNotMapped, source, platform::SystemErrorText(error)),
        number);
}

}  // namespace

MemoryMappedFile::MemoryMappedFile() = default;

MemoryMappedFile::MemoryMappedFile(const std::string& name, std::uint32_t desiredAccess, std::uint32_t shareMode)
    : m_file(name, desiredAccess, shareMode) {
    // The initializer list has already opened the file, so a failure there leaves as File's own
    // exception. Length 0 maps the size the file has now.
    MapOpenFile(name, desiredAccess, 0);
}

MemoryMappedFile::MemoryMappedFile(const platform::MappingHandle& mapping, std::uint32_t offsetHigh,
                                   std::uint32_t offset, std::uint32_t length, std::uint32_t desiredAccess,
                                   std::uint32_t granularity) {
    // The two halves make one 64-bit offset: offsetHigh 1 with offset 0 is 4,294,967,296.
    const std::uint64_t start = (std::uint64_t{offsetHigh} << 32) | offset;
    // A view must start on a multiple of granularity, so the excess is skipped inside the view.
    // Offset 70,000 with granularity 65,536 gives a slack of 4,464 and a view from 65,536. A
    // granularity of 0 means no rounding and avoids dividing by zero.
    const std::uint64_t slack = granularity ? start % granularity : 0;
    // Reported as it stands when the test below fails and MapView is never called.
    int error = EINVAL;
    void* view = nullptr;
    // Length counts from the rounded-down start, so it must exceed the slack or no byte of data
    // would be left. This also keeps the subtraction for m_size from wrapping.
    if (mapping && length > slack)
        view = platform::MapView(*mapping, start - slack, length, ViewAccessFor(desiredAccess), error);
    if (!view)
        throw ViewFailure("MemoryMappedFile::MemoryMappedFile", error, 235);
    m_mapping = mapping;
    m_dataOffset = start;
    m_readsThroughHandle = ViewAccessFor(desiredAccess) == platform::ViewAccess::SharedWrite;
    m_viewBase = view;
    m_viewLength = length;
    m_data = static_cast<std::uint8_t*>(view) + slack;
    m_size = static_cast<std::uint32_t>(length - slack);
}

MemoryMappedFile::~MemoryMappedFile() { Close(); }

void MemoryMappedFile::Open(const std::string& name, std::uint32_t desiredAccess, std::uint32_t shareMode,
                            std::uint32_t length) {
    Close();
    // File's exception is swallowed so that the caller gets a MemoryMappedFileException with
    // number 146, unlike the constructor that takes a name.
    try {
        m_file.Create(name, desiredAccess, shareMode);
    } catch (const File::FileException&) {
    }
    if (!m_file.IsOpen())
        throw MemoryMappedFileException(
            ErrorMessageHandler::Format("file_error", fileErrorNotOpened, "MemoryMappedFile::Open", name), 146);
    MapOpenFile(name, desiredAccess, length);
}

void MemoryMappedFile::CreateEmpty(const std::string& name) {
    Close();
    m_file.CreateEmpty(name, GENERIC_READ | GENERIC_WRITE, 0);
}

// Gives 0 once data are mapped; from then on, bytes go in through the cursor writes.
std::int32_t MemoryMappedFile::WriteUnmapped(const void* bytes, std::int32_t count) {
    return m_data ? 0 : m_file.Write(bytes, count);
}

void MemoryMappedFile::MapCreated(const std::string& name, std::uint32_t desiredAccess, std::uint32_t length) {
    // Needs a file that is open but not yet mapped, the state CreateEmpty leaves.
    if (!m_file.IsOpen() || m_data)
        throw MemoryMappedFileException(
            ErrorMessageHandler::Format("file_error", fileErrorNotOpened, "MemoryMappedFile::Open", name), 146);
    MapOpenFile(name, desiredAccess, length);
}

void MemoryMappedFile::ReadWhole(const std::string& name, std::vector<std::uint8_t>& buffer) {
    Close();
    try {
        m_file.Create(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    } catch (const File::FileException&) {
    }
    if (!m_file.IsOpen())
        throw MemoryMappedFileException(
            ErrorMessageHandler::Format("file_error", fileErrorNotOpened, "MemoryMappedFile::Open", name), 146);
    const std::int32_t size = m_file.GetSize();
    // An empty file cannot be mapped, and is refused alike.
    bool whole = size > 0;
    if (whole) {
        // The buffer keeps its capacity when a later file is smaller, so using it again saves
        // allocations. It has already been resized if the read then fails.
        buffer.resize(static_cast<std::size_t>(size));
        whole = m_file.Read(buffer.data(), size) == size;
    }
    // The handle is not needed once the bytes are in memory. With it closed, WriteBlock writes to
    // the buffer and not to the file.
    m_file.Close();
    if (!whole)
        throw MemoryMappedFileException(
            ErrorMessageHandler::Format("file_error", fileErrorNotOpened, "MemoryMappedFile::Open", name), 103);
    m_data = buffer.data();
    m_size = static_cast<std::uint32_t>(size);
    m_cursor = 0;
}

// Expects m_file open and nothing mapped. A failure closes the file again and leaves the other
// members untouched, so the object is as Close left it.
void MemoryMappedFile::MapOpenFile(const std::string& name, std::uint32_t desiredAccess, std::uint32_t length) {
    const std::uint32_t size = length ? length : static_cast<std::uint32_t>(m_file.GetSize());
    const bool writable = (desiredAccess & GENERIC_WRITE) != 0;
    int error = 0;
    platform::MappingHandle mapping = platform::CreateFileMapping(m_file.GetHandle(), size, writable, error);
    if (!mapping) {
        m_file.Close();
        throw MemoryMappedFileException(
            ErrorMessageHandler::Format("file_error", fileErrorNotOpened, "MemoryMappedFile::Open", name), 103);
    }
    void* view = platform::MapView(*mapping, 0, size, ViewAccessFor(desiredAccess), error);
    if (!view) {
        m_file.Close();
        // The error was put into a local variable, so closing the file first cannot change it.
        throw ViewFailure("MemoryMappedFile::Open", error, 135);
    }
    m_mapping = std::move(mapping);
    m_dataOffset = 0;
    m_readsThroughHandle = true;
    m_viewBase = view;
    m_viewLength = size;
    m_data = static_cast<std::uint8_t*>(view);
    m_size = size;
    m_cursor = 0;
}

bool MemoryMappedFile::Flush() {
    int error = 0;
    return platform::FlushView(m_viewBase, m_viewLength, error);
}

void MemoryMappedFile::AdviseRandomAccess() { platform::AdviseRandomAccess(m_viewBase, m_viewLength); }

// May be called again or with nothing open. The buffer given to ReadWhole is only let go of, since
// it belongs to the caller.
void MemoryMappedFile::Close() {
    platform::UnmapView(m_viewBase, m_viewLength);
    m_viewBase = nullptr;
    m_viewLength = 0;
    m_data = nullptr;
    m_mapping.reset();
    m_dataOffset = 0;
    m_readsThroughHandle = false;
    m_size = 0;
    m_cursor = 0;
    m_file.Close();
}

void MemoryMappedFile::Seek(std::int32_t distance, int origin) {
    std::int64_t target;
    switch (origin) {
    case FromStart: target = distance; break;
    case FromCursor: target = std::int64_t{m_cursor} + distance; break;
    // Here distance counts back from the end: 4 with a size of 100 gives 96. The sums are 64-bit,
    // so a target below 0 or past 32 bits is seen as such instead of wrapping.
    case FromEnd: target = std::int64_t{m_size} - distance; break;
    default: return;
    }
    if (target >= 0 && target <= std::int64_t{m_size})
        m_cursor = static_cast<std::uint32_t>(target);
}

bool MemoryMappedFile::CopyOut(std::uint32_t offset, void* bytes, std::uint32_t count) {
    // Offset is tested first so that the subtraction cannot wrap. With size 100 and offset 90, a
    // count of 20 exceeds the 10 bytes left and is refused.
    if (!m_data || offset > m_size || count > m_size - offset)
        return false;
    // A failed or short read falls through to the copy from memory, as do data from ReadWhole,
    // which have no mapping.
    if (m_readsThroughHandle && m_mapping &&
        platform::ReadMapping(*m_mapping, bytes, count, m_dataOffset + offset) == std::int64_t{count})
        return true;
    std::memcpy(bytes, m_data + offset, count);
    return true;
}

void MemoryMappedFile::Require(std::uint32_t count) const {
    // Comparing with the bytes left, rather than adding count to the cursor, keeps a huge count
    // from overflowing.
    if (!m_data || count > m_size - m_cursor)
        throw MemoryMappedFileException("MemoryMappedFile: access past the end of the mapping", 0);
}

std::uint16_t MemoryMappedFile::ReadU16() {
    Require(2);
    const std::uint16_t value = GetU16(m_data + m_cursor);
    m_cursor += 2;
    return value;
}

std::uint32_t MemoryMappedFile::ReadU32() {
    Require(4);
    const std::uint32_t value = GetU32(m_data + m_cursor);
    m_cursor += 4;
    return value;
}

void MemoryMappedFile::WriteU16(std::uint16_t value) {
    Require(2);
    PutU16(m_data + m_cursor, value);
    m_cursor += 2;
}

void MemoryMappedFile::WriteU32(std::uint32_t value) {
    Require(4);
    PutU32(m_data + m_cursor, value);
    m_cursor += 4;
}

void MemoryMappedFile::WriteBlock(const void* bytes, std::uint32_t count) {
    Require(count);
    // Only a shared view shows what the handle writes (a private one keeps
    // the file unchanged); one of a file opened by name starts at its first
    // byte.
    const bool shared = m_file.IsOpen() && m_mapping && m_mapping->IsWritable() && m_data == m_viewBase;
    const std::int64_t written = shared ? platform::WriteFileAt(m_file.GetHandle(), bytes, count, m_cursor) : 0;
    // Whatever the handle did not take goes through the view.
    const std::uint32_t done = written > 0 ? static_cast<std::uint32_t>(written) : 0;
    // If the handle took 60 of 100 bytes, the last 40 are copied here; after a failed write, all
    // 100 are.
    if (done < count)
        std::memmove(m_data + m_cursor + done, static_cast<const std::uint8_t*>(bytes) + done, count - done);
    m_cursor += count;
}

void MemoryMappedFile::WriteBytes(const void* bytes, std::uint32_t count) {
    Require(count);
    // memmove allows the source to lie in the view itself, even overlapping the target.
    if (count)
        std::memmove(m_data + m_cursor, bytes, count);
    m_cursor += count;
}
