/*
 * Opens a file and keeps its handle and length together for reads at offsets.
 */
#include "pray/PrayFileReader.h"

#include <cerrno>

#include "common/FileFunctions.h"

bool PrayFileReader::Open(const std::string& path) {
    Close();
    int error = 0;
    m_handle = platform::OpenRegularFileForReading(path, m_length, error);
    // Only a missing name starts the case-insensitive search; a file that exists but cannot be
    // opened fails at once.
    if (m_handle == platform::kInvalidFileHandle && error == ENOENT) {
        const std::string resolved = ResolveFileNameCase(path);
        if (resolved != path)
            m_handle = platform::OpenRegularFileForReading(resolved, m_length, error);
    }
    return m_handle != platform::kInvalidFileHandle;
}

void PrayFileReader::Close() {
    platform::CloseFile(m_handle);
    m_handle = platform::kInvalidFileHandle;
    m_length = 0;
}
