#pragma once
// A whole file, or a window of an existing mapping, mapped into memory with
// a cursor. Readers use the bytes at GetData() + GetCursor() in place and
// move the cursor themselves or with Seek. A file opened without
// GENERIC_WRITE is mapped copy-on-write: its bytes may be changed in memory
// (tinting, conversion of a copy) but the file itself never is.
#include <cstdint>
#include <string>
#include <vector>

#include "common/BasicException.h"
#include "common/File.h"
#include "platform/MemoryMap.h"

class MemoryMappedFile {
public:
    class MemoryMappedFileException : public BasicException {
    public:
        MemoryMappedFileException(std::string message, std::uint16_t number)
            : BasicException(std::move(message)), m_number(number) {}
        std::uint16_t GetNumber() const { return m_number; }

    private:
        std::uint16_t m_number;
    };

    // Seek origins.
    enum Origin { FromStart = 0, FromCursor = 1, FromEnd = 2 };

    MemoryMappedFile();
    // Opens the existing file (File::FileException when it cannot), then maps
    // all of it.
    MemoryMappedFile(const std::string& name, std::uint32_t desiredAccess, std::uint32_t shareMode);
    // A window of length bytes at offset of an existing mapping, with no file
    // of its own. The view starts at offset rounded down to granularity.
    MemoryMappedFile(const platform::MappingHandle& mapping, std::uint32_t offsetHigh, std::uint32_t offset,
                     std::uint32_t length, std::uint32_t desiredAccess,
                     std::uint32_t granularity = platform::GetAllocationGranularity());
    virtual ~MemoryMappedFile();
    MemoryMappedFile(const MemoryMappedFile&) = delete;
    MemoryMappedFile& operator=(const MemoryMappedFile&) = delete;

    // Maps the file (created when missing); length 0 maps the file's size, a
    // larger length extends a writable file. Closes what was open first.
    void Open(const std::string& name, std::uint32_t desiredAccess, std::uint32_t shareMode, std::uint32_t length);
    // Makes the file anew as File::CreateEmpty does (throwing what it throws)
    // and keeps it open for WriteUnmapped; MapCreated then maps it. A file
    // made to be mapped is so opened once.
    void CreateEmpty(const std::string& name);
    // Writes at the file's position before the mapping is made; gives the
    // bytes written.
    std::int32_t WriteUnmapped(const void* bytes, std::int32_t count);
    // Maps the file CreateEmpty made, as Open does with length.
    void MapCreated(const std::string& name, std::uint32_t desiredAccess, std::uint32_t length);
    // Reads the whole existing file into buffer in place of a mapping,
    // failing as Open does; the data are then buffer's bytes, which must stay
    // unchanged in size until Close. For a file that is read once and let go
    // of: mapping it, faulting its pages in and unmapping it again cost far
    // more than one read into a buffer that is used again and again. As in a
    // private view, the bytes may be changed in memory but the file never is.
    void ReadWhole(const std::string& name, std::vector<std::uint8_t>& buffer);
    void Close();
    // Writes what was changed through a shared view to the disk and waits
    // for it; false when that fails. Nothing to do for other views.
    bool Flush();
    // Pages of the view are touched in no particular order (see
    // platform::AdviseRandomAccess).
    void AdviseRandomAccess();
    // Moves the cursor; a target outside 0 .. size leaves it where it was.
    void Seek(std::int32_t distance, int origin);

    bool IsOpen() const { return m_data != nullptr; }
    std::uint8_t* GetData() const { return m_data; }
    const void* GetViewBase() const { return m_viewBase; }
    std::uint32_t GetSize() const { return m_size; }
    std::uint32_t GetCursor() const { return m_cursor; }
    std::uint32_t GetRemaining() const { return m_size - m_cursor; }
    std::uint8_t* AtCursor() const { return m_data + m_cursor; }
    // The mapping, for windows onto it.
    const platform::MappingHandle& GetMapping() const { return m_mapping; }

    // Reads and writes at the cursor and moves it on. Each checks that the
    // bytes lie inside the mapping and throws MemoryMappedFileException
    // (a clear text of ours, number 0) otherwise.
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    void WriteU16(std::uint16_t value);
    void WriteU32(std::uint32_t value);
    void WriteBytes(const void* bytes, std::uint32_t count);
    // WriteBytes for a large block bound for pages of the view that were not
    // touched yet: when the file was opened by name for writing, the bytes go
    // through its handle, and the system fills those pages at once instead
    // of faulting them into the view one by one. The view shows the bytes
    // all the same.
    void WriteBlock(const void* bytes, std::uint32_t count);

    // Copies count bytes from offset of the data into bytes; false when they
    // do not all lie inside. A file opened by name, and a shared window, are
    // read through the mapping's handle, so that the view's pages stay
    // untouched (touching a page costs a fault now and a page-table flush
    // when the view goes); until something is written through a private view
    // the bytes are the same.
    bool CopyOut(std::uint32_t offset, void* bytes, std::uint32_t count);

private:
    // Maps the file that m_file has open (see Open for length).
    void MapOpenFile(const std::string& name, std::uint32_t desiredAccess, std::uint32_t length);
    void Require(std::uint32_t count) const;

    platform::MappingHandle m_mapping;
    std::uint64_t m_dataOffset = 0;     // the file offset of m_data
    bool m_readsThroughHandle = false;  // CopyOut reads the mapping's handle
    std::uint8_t* m_data = nullptr;
    void* m_viewBase = nullptr;
    std::size_t m_viewLength = 0;
    File m_file;
    std::uint32_t m_size = 0;
    std::uint32_t m_cursor = 0;
};
