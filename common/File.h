#pragma once
// One open file with the position this object has moved it to and the size
// it had when opened. Names of existing files are looked up ignoring letter
// case when the exact name is missing; a new file keeps the name given.
#include "common/BasicException.h"

#include <cstdint>
#include <string>

// Access and share flags of File (sharing is not enforced here).
inline constexpr std::uint32_t GENERIC_READ = 0x80000000u;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;
inline constexpr std::uint32_t FILE_SHARE_READ = 0x1u;
inline constexpr std::uint32_t FILE_SHARE_WRITE = 0x2u;
// Seek methods.
inline constexpr std::uint32_t FILE_BEGIN = 0;
inline constexpr std::uint32_t FILE_CURRENT = 1;
inline constexpr std::uint32_t FILE_END = 2;

class File {
public:
    // Message from the catalogue's "file_error" texts, and a number given
    // where it is thrown.
    class FileException : public BasicException {
    public:
        FileException(std::string message, std::uint16_t number)
            : BasicException(std::move(message)), m_number(number) {}
        std::uint16_t GetNumber() const { return m_number; }

    private:
        std::uint16_t m_number;
    };

    File() = default;
    // Opens the existing file (File::Open); throws FileException.
    File(const std::string& name, std::uint32_t desiredAccess = GENERIC_READ,
         std::uint32_t shareMode = FILE_SHARE_READ);
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing, non-empty file and gives its size. Throws
    // "file_error" 2 (number 91) when it cannot be opened, 3 (74) when empty.
    virtual std::int32_t Open(const std::string& name, std::uint32_t desiredAccess = GENERIC_READ,
                              std::uint32_t shareMode = FILE_SHARE_READ);
    // Opens the file, or creates it when missing. An existing file keeps its
    // content and length (for files that are then mapped). Throws
    // "file_error" 4 (number 142).
    virtual std::int32_t Create(const std::string& name, std::uint32_t desiredAccess = GENERIC_READ | GENERIC_WRITE,
                                std::uint32_t shareMode = 0);
    // Like Create, but empties an existing file: for writers of whole files.
    std::int32_t CreateEmpty(const std::string& name, std::uint32_t desiredAccess = GENERIC_READ | GENERIC_WRITE,
                             std::uint32_t shareMode = 0);

    // Moves to distance from the start, the position or the size (method
    // FILE_BEGIN, FILE_CURRENT, FILE_END). A target outside 0..size is
    // refused with -1 and nothing moves.
    std::int32_t Seek(std::int32_t distance, std::uint32_t method);
    std::int32_t SeekToStart() { return Seek(0, FILE_BEGIN); }
    // Reads n bytes, or what remains; gives the bytes read.
    std::int32_t Read(void* buffer, std::int32_t n);
    // Writes at the current place; gives the bytes written. The size is not
    // updated.
    std::int32_t Write(const void* buffer, std::int32_t n);
    // Sets the file's length: a longer file loses its tail, a shorter one
    // grows with zeros. The size and position kept here do not change. False
    // when the system refuses or the file is not open.
    bool SetLength(std::int32_t length);
    void Close();

    bool IsOpen() const { return m_handle >= 0; }
    std::int32_t GetPosition() const { return m_position; }
    std::int32_t GetSize() const { return m_size; }
    const std::string& GetName() const { return m_name; }
    // The platform file handle (for mapping the file); -1 when closed.
    int GetHandle() const { return m_handle; }

private:
    std::int32_t OpenWithMode(const std::string& name, std::uint32_t desiredAccess, int mode, const char* source,
                              int catalogueIndex, std::uint16_t number);

    std::int32_t m_position = 0;
    std::int32_t m_size = 0;
    int m_handle = -1;
    std::string m_name;
};
