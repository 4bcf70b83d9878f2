#include "pray/PrayChunkAppender.h"

#include "common/BasicException.h"
#include "pray/PrayException.h"
#include "pray/PrayFileFormat.h"
#include "pray/PrayFileHandle.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include <zlib.h>

using namespace PrayFormat;

namespace {

// Opens an existing resource file for appending, after checking its
// signature; answers its length before the append.
std::int64_t OpenExisting(PrayFileHandle& file, const std::string& path, const std::string& shownPath) {
    if (!file.OpenForReading(path, PrayFileHandle::Buffering::Buffered))
        throw PrayErrors::AppendRefused(PrayErrors::kCannotOpenForAppend, shownPath);
    char signature[kSignatureSize];
    if (file.Read(signature, kSignatureSize) != kSignatureSize)
        throw PrayErrors::AppendRefused(PrayErrors::kNotAPrayFile, shownPath);
    if (std::string_view(signature, kSignatureSize) != kSignature)
        throw PrayErrors::AppendRefused(PrayErrors::kNotLikeAPrayFile, shownPath);
    const std::int64_t length = file.Length();
    if (length < 0 || !file.OpenForWriting(path, PrayFileHandle::Writing::Append))
        throw PrayErrors::AppendRefused(PrayErrors::kCannotOpenForAppend, shownPath);
    return length;
}

// Cuts a file whose append failed half-way back to its old length, so that
// a reader never meets a torn chunk.
void RestoreLength(const std::string& path, std::int64_t length) {
    std::error_code ec;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(length), ec);
}

}  // namespace

namespace PrayChunkAppender {

void Append(const std::string& name, const std::string& type, const std::string& givenPath, std::int32_t size,
            const void* data, bool compress) {
    Session session(givenPath);
    session.Append(name, type, size, data, compress);
}

void Session::Open() {
    // Only a regular file is appended to: a folder, a device or a pipe is
    // refused before anything opens it. One look at the file answers both
    // what it is and whether it exists.
    m_path = PrayFileHandle::Resolve(m_givenPath);
    const PrayFileHandle::PathKind kind = PrayFileHandle::KindOf(m_path);
    if (kind == PrayFileHandle::PathKind::Other)
        throw PrayErrors::AppendRefused(PrayErrors::kCannotOpenForAppend, m_givenPath);
    const bool exists = kind == PrayFileHandle::PathKind::RegularFile;
    // A refused file is not left open, so that the next append starts over.
    try {
        if (exists) {
            m_length = OpenExisting(m_file, m_path, m_givenPath);
        } else {
            const bool made = m_file.OpenForWriting(m_path, PrayFileHandle::Writing::New);
            if (made && !m_opened) {
                m_opened = m_created = true;
                m_foundLength = 0;
            }
            if (!made || !m_file.Write(kSignature.data(), kSignatureSize))
                throw PrayErrors::AppendRefused(PrayErrors::kCannotOpenForAppend, m_givenPath);
            m_length = kSignatureSize;
        }
        if (!m_opened) {
            m_opened = true;
            m_foundLength = m_length;
        }
    } catch (...) {
        m_file.Close();
        throw;
    }
}

void Session::Discard() {
    m_file.Close();
    if (!m_opened)
        return;
    std::error_code ec;
    if (m_created)
        std::filesystem::remove(m_path, ec);
    else
        RestoreLength(m_path, m_foundLength);
    m_opened = m_created = false;
}

void Session::Refuse() {
    m_file.Close();
    RestoreLength(m_path, m_length);
    throw PrayErrors::AppendRefused(PrayErrors::kCannotOpenForAppend, m_givenPath);
}

void Session::Append(const std::string& name, const std::string& type, std::int32_t size, const void* data,
                     bool compress) {
    if (size < 0)
        throw BasicException("PrayManager::AddChunkToFile - negative chunk size for " + name);
    if (!m_file.IsOpen())
        Open();

    const unsigned char* stored = static_cast<const unsigned char*>(data);
    std::int32_t storedSize = size;
    std::unique_ptr<unsigned char[]> packed;
    if (compress) {
        // compressBound covers incompressible data, which grows a little.
        uLongf packedSize = compressBound(static_cast<uLong>(size));
        packed.reset(new unsigned char[packedSize]);
        if (::compress(packed.get(), &packedSize, stored, static_cast<uLong>(size)) != Z_OK ||
            packedSize > static_cast<uLongf>(INT32_MAX)) {
            m_file.Close();
            throw PrayErrors::CompressFailed();
        }
        stored = packed.get();
        storedSize = static_cast<std::int32_t>(packedSize);
    }

    const ChunkHeader header = ChunkHeader::Make(type, name, storedSize, size, compress ? kCompressedFlag : 0);
    // Flushed here, so that a failed write is known (and undone) with the
    // chunk that made it.
    if (!m_file.Write(header.bytes, kHeaderSize) || !m_file.Write(stored, storedSize) || !m_file.Flush())
        Refuse();
    m_length += kHeaderSize + std::int64_t(storedSize);
}

}  // namespace PrayChunkAppender
