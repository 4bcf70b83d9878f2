#pragma once
// Mapping files into memory: a mapping object made from an open file, and
// views of it. Views come in three kinds: read-only, shared writable (writes
// reach the file) and private writable (copy on write; the file is never
// changed). Errors are errno numbers (SystemErrorText gives their message).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/FileSystem.h"

namespace platform {

enum class ViewAccess { ReadOnly, SharedWrite, PrivateWrite };

// What views are made from: a duplicate of the file's handle and the size of
// the mapping. Copies share it; the handle closes with the last copy.
class FileMapping {
public:
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    std::uint64_t GetSize() const { return m_size; }
    bool IsWritable() const { return m_writable; }

private:
    friend std::shared_ptr<FileMapping> CreateFileMapping(FileHandle, std::uint64_t, bool, int&);
    friend void* MapView(const FileMapping&, std::uint64_t, std::size_t, ViewAccess, int&);
    friend std::int64_t ReadMapping(const FileMapping&, void*, std::size_t, std::uint64_t);
    FileMapping(FileHandle handle, std::uint64_t size, bool writable)
        : m_handle(handle), m_size(size), m_writable(writable) {}

    FileHandle m_handle;
    std::uint64_t m_size;
    bool m_writable;
};
using MappingHandle = std::shared_ptr<FileMapping>;

// A mapping of size bytes of the open file. A writable mapping larger than
// the file extends the file to size; a read-only one must fit in it. Null
// with error set on failure (size 0 included).
MappingHandle CreateFileMapping(FileHandle file, std::uint64_t size, bool writable, int& error);

// A view of length bytes from offset (a multiple of the allocation
// granularity) of the mapping. Null with error set on failure; a writable
// view of a read-only mapping is refused except as a private one.
void* MapView(const FileMapping& mapping, std::uint64_t offset, std::size_t length, ViewAccess access, int& error);
void UnmapView(void* view, std::size_t length);
// Writes what was changed through a shared view to the disk and waits for
// it. False with error set when it cannot be; true for other views, whose
// changes never reach the file.
bool FlushView(void* view, std::size_t length, int& error);
// Reads count bytes of the mapped file from offset through the mapping's own
// handle, touching no view: what a shared view shows there, or a private one
// where it was not written. The bytes read, fewer only at the end of the
// file; -1 when the first read fails.
std::int64_t ReadMapping(const FileMapping& mapping, void* buffer, std::size_t count, std::uint64_t offset);
// Tells the system the view's pages are touched in no particular order, so a
// fault brings in only its own page and none around it. Only a hint.
void AdviseRandomAccess(void* view, std::size_t length);

// The step at which views may start: 65,536 bytes, a multiple of every page
// size the system uses.
std::uint32_t GetAllocationGranularity();

}  // namespace platform
