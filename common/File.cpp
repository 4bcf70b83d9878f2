/*
 * Wraps one platform file handle and keeps its position and size as signed 32-bit numbers. Open,
 * Create and CreateEmpty go through OpenWithMode, which closes the previous file and sets handle,
 * size and position only after the new one has been accepted. A failed open is thrown as a
 * FileException, while Seek, Read, Write and SetLength report failure through their results.
 */
#include "common/File.h"

#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <limits>

namespace {

// The exception's message; a catalogue without the "file_error" texts
// still gives a FileException, whose text then says what is missing.
template <class... A>
File::FileException MakeException(std::uint16_t number, int index, const char* source, const A&... args) {
    // Building the message can itself throw, as when the catalogue lacks the text. Catching that
    // here keeps the type and number that callers of File expect.
    try {
        return File::FileException(ErrorMessageHandler::Format("file_error", index, source, args...), number);
    } catch (const BasicException& e) {
        return File::FileException(std::string(source) + "\n\n" + e.what(), number);
    }
}

}  // namespace

// A throw from here means the destructor won't run, so Open must have released the handle before
// it throws.
File::File(const std::string& name, std::uint32_t desiredAccess, std::uint32_t shareMode) : m_name(name) {
    Open(name, desiredAccess, shareMode);
}

File::~File() { Close(); }

std::int32_t File::OpenWithMode(const std::string& name, std::uint32_t desiredAccess, int mode, const char* source,
                                int catalogueIndex, std::uint16_t number) {
    Close();
    m_name = name;
    const auto openMode = static_cast<platform::FileOpenMode>(mode);
    // An access of 0 opens the file for reading.
    const bool read = (desiredAccess & GENERIC_READ) != 0 || desiredAccess == 0;
    const bool write = (desiredAccess & GENERIC_WRITE) != 0;
    // A file of exactly that name is the one a search by letter case would
    // find, so it is opened first, and nothing is made yet; only when it is
    // missing is the name looked up without regard to letter case (and a
    // new file made under what that gives).
    const platform::FileOpenMode existing = openMode == platform::FileOpenMode::CreateAlways
                                                ? platform::FileOpenMode::EmptyExisting
                                                : platform::FileOpenMode::OpenExisting;
    int error = 0;
    std::int64_t size = 0;
    platform::FileHandle handle = platform::OpenFile(name, read, write, existing, error, size);
    // Only a missing file or folder is worth a second look. Other errors, such as a refused
    // permission, go straight to the exception.
    if (handle == platform::kInvalidFileHandle && (error == ENOENT || error == ENOTDIR)) {
        const std::string path = ResolveFileNameCase(name);
        // With OpenExisting and an unchanged name, a second try would only repeat the failure. The
        // creating modes need it even then, because the first try never makes a file.
        if (path != name || openMode != platform::FileOpenMode::OpenExisting)
            handle = platform::OpenFile(path, read, write, openMode, error, size);
    }
    if (handle == platform::kInvalidFileHandle)
        throw MakeException(number, catalogueIndex, source, name, platform::SystemErrorText(error));
    // 2,147,483,647 bytes is the largest size accepted; one more gives EFBIG. The local handle is
    // closed by hand because m_handle doesn't hold it yet, so Close() would miss it.
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
        platform::CloseFile(handle);
        throw MakeException(number, catalogueIndex, source, name, platform::SystemErrorText(size < 0 ? EIO : EFBIG));
    }
    m_handle = handle;
    m_size = static_cast<std::int32_t>(size);
    m_position = 0;
    return m_size;
}

std::int32_t File::Open(const std::string& name, std::uint32_t desiredAccess, std::uint32_t shareMode) {
    OpenWithMode(name, desiredAccess, static_cast<int>(platform::FileOpenMode::OpenExisting), "File::Open",
                 fileErrorNotOpenedBecause, 91);
    if (m_size == 0) {
        Close();
        throw MakeException(74, fileErrorEmpty, "File::Open", name);
    }
    return m_size;
}

std::int32_t File::Create(const std::string& name, std::uint32_t desiredAccess, std::uint32_t shareMode) {
    return OpenWithMode(name, desiredAccess, static_cast<int>(platform::FileOpenMode::OpenAlways), "File::Create",
                        fileErrorNotCreated, 142);
}

// Write access is added even when the caller asks for reading alone. Errors carry the same source,
// text and number as those of Create.
std::int32_t File::CreateEmpty(const std::string& name, std::uint32_t desiredAccess, std::uint32_t shareMode) {
    return OpenWithMode(name, desiredAccess | GENERIC_WRITE, static_cast<int>(platform::FileOpenMode::CreateAlways),
                        "File::Create", fileErrorNotCreated, 142);
}

std::int32_t File::Seek(std::int32_t distance, std::uint32_t method) {
    if (m_handle < 0)
        return -1;
    // Worked out in 64 bits: position 2,000,000,000 plus distance 2,000,000,000 gives
    // 4,000,000,000, which is refused, where 32 bits would overflow. The upper limit is the size
    // taken at opening, so after CreateEmpty only target 0 is accepted, however much has been
    // written.
    std::int64_t target;
    switch (method) {
    case FILE_BEGIN: target = distance; break;
    case FILE_CURRENT: target = static_cast<std::int64_t>(m_position) + distance; break;
    case FILE_END: target = static_cast<std::int64_t>(m_size) + distance; break;
    default: return -1;
    }
    if (target < 0 || target > m_size)
        return -1;
    std::int64_t at = platform::SeekFile(m_handle, target);
    if (at < 0)
        return -1;
    m_position = static_cast<std::int32_t>(target);
    return static_cast<std::int32_t>(at);
}

// End of file, a read error, a closed file and n <= 0 all give 0, so the result alone doesn't tell
// them apart.
std::int32_t File::Read(void* buffer, std::int32_t n) {
    if (m_handle < 0 || n <= 0)
        return 0;
    std::int64_t got = platform::ReadFile(m_handle, buffer, static_cast<std::size_t>(n));
    if (got <= 0)
        return 0;
    m_position =
        static_cast<std::int32_t>(std::min<std::int64_t>(m_position + got, std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(got);
}

std::int32_t File::Write(const void* buffer, std::int32_t n) {
    if (m_handle < 0 || n <= 0)
        return 0;
    std::int64_t put = platform::WriteFile(m_handle, buffer, static_cast<std::size_t>(n));
    if (put <= 0)
        return 0;
    // The sum is made in 64 bits and held at the largest 32-bit value, so the position can't turn
    // negative when writing goes past 2 GB.
    m_position =
        static_cast<std::int32_t>(std::min<std::int64_t>(m_position + put, std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(put);
}

bool File::SetLength(std::int32_t length) { return m_handle >= 0 && platform::SetFileLength(m_handle, length); }

// May be called again on a closed file, as the destructor does after an explicit Close. The name
// and size are kept.
void File::Close() {
    if (m_handle >= 0)
        platform::CloseFile(m_handle);
    m_handle = -1;
    m_position = 0;
}
