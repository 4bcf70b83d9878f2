#pragma once
// Writing files by a name in a folder that other programs share, without
// ever writing through a link that stands at the name: the link could lead
// anywhere, or nowhere yet and make a file where its target points.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace platform {

// Writes count bytes as a new file at path. The name must be free: a file,
// a folder or a link there (one that leads nowhere included) makes this
// fail with nothing written. A file cut short is removed again.
bool WriteNewFile(const std::string& path, const void* bytes, std::size_t count);

// Opens the regular file at path for writing, made when missing, emptied
// or (append) written at its end, as an output stream that closes it when
// it goes. A link at the name is not followed, and anything but a regular
// file (a folder, a device, a pipe) is refused without waiting on it. Null
// when the file cannot be opened.
std::unique_ptr<std::ostream> OpenOutputFile(const std::string& path, bool append);

// The same two ways of opening as C library files, for writers that use
// them: append false makes a new file where nothing stands (as
// WriteNewFile); append true writes at the end of the regular file at path,
// made when missing (as OpenOutputFile). Null when it cannot be opened.
std::FILE* OpenFileWithoutLinks(const std::string& path, bool append);

}  // namespace platform
