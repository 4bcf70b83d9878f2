#pragma once
// Writing files so that a crash or a power cut leaves either the old or the
// new content: the bytes are flushed to the disk before the file is put in
// place, and the folder's entries after a rename.
#include <string>

namespace platform {

// Makes (or empties) the file, writes all the bytes and flushes them to the
// disk. False when any step fails; the file may then be partly written.
bool WriteFileDurably(const std::string& path, const std::string& bytes);

// Flushes a folder's entries (renames, new names) to the disk.
bool SyncDirectory(const std::string& path);

}  // namespace platform
