/*
 * A mapping holds its own duplicate of the file's descriptor with a size and a write permission,
 * and MapView checks each view against these before it calls mmap. Views don't refer back to the
 * mapping: the caller keeps the length and passes it to UnmapView and FlushView. Failures come
 * back as an errno number through the error argument.
 */
#include "platform/MemoryMap.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"

namespace platform {

namespace {
constexpr std::uint32_t kAllocationGranularity = 65536;
}

FileMapping::~FileMapping() {
    if (m_handle >= 0)
        ::close(m_handle);
}

MappingHandle CreateFileMapping(FileHandle file, std::uint64_t size, bool writable, int& error) {
    if (size == 0) {
        error = EINVAL;
        return nullptr;
    }
    struct stat st;
    if (::fstat(file, &st) != 0) {
        error = errno;
        return nullptr;
    }
    // A file already long enough is left as it is, so the mapping may cover only its first part.
    if (static_cast<std::uint64_t>(st.st_size) < size) {
        if (!writable) {
            error = EACCES;
            return nullptr;
        }
        if (::ftruncate(file, static_cast<off_t>(size)) != 0) {
            error = errno;
            return nullptr;
        }
    }
    // The duplicate lets the caller close its own handle while the mapping lives on, and is not
    // passed on to programs started by exec.
    const int copy = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        error = errno;
        return nullptr;
    }
    return MappingHandle(new FileMapping(copy, size, writable));
}

void* MapView(const FileMapping& mapping, std::uint64_t offset, std::size_t length, ViewAccess access, int& error) {
    // Offset is compared before the subtraction, which therefore cannot wrap; adding offset and
    // length could overflow.
    if (length == 0 || offset % kAllocationGranularity != 0 || offset > mapping.m_size ||
        length > mapping.m_size - offset) {
        error = EINVAL;
        return nullptr;
    }
    if (access == ViewAccess::SharedWrite && !mapping.m_writable) {
        error = EACCES;
        return nullptr;
    }
    const int protection = access == ViewAccess::ReadOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    // Read-only views are private too, and with no write permission they have nothing to copy.
    const int flags = access == ViewAccess::SharedWrite ? MAP_SHARED : MAP_PRIVATE;
    void* view = ::mmap(nullptr, length, protection, flags, mapping.m_handle, static_cast<off_t>(offset));
    if (view == MAP_FAILED) {
        error = errno;
        return nullptr;
    }
    return view;
}

std::int64_t ReadMapping(const FileMapping& mapping, void* buffer, std::size_t count, std::uint64_t offset) {
    return ReadCount(buffer, count, [&mapping, offset](char* to, std::size_t bytes, std::size_t done) {
        // pread leaves the file position alone, which the duplicate shares with the caller's
        // handle. Adding done continues after the bytes already read.
        return ::pread(mapping.m_handle, to, bytes, static_cast<off_t>(offset + done));
    });
}

void UnmapView(void* view, std::size_t length) {
    if (view)
        ::munmap(view, length);
}

bool FlushView(void* view, std::size_t length, int& error) {
    if (!view || length == 0)
        return true;
    if (::msync(view, length, MS_SYNC) != 0) {
        error = errno;
        return false;
    }
    return true;
}

void AdviseRandomAccess(void* view, std::size_t length) {
    if (view && length)
        (void)::madvise(view, length, MADV_RANDOM);
}

std::uint32_t GetAllocationGranularity() { return kAllocationGranularity; }

}  // namespace platform
