#pragma once
// Replacing files so that a crash or a power cut leaves either the old or the
// new content: the new bytes go to a file of their own beside the target,
// are flushed to the disk, and that file is then renamed over the target and
// the folder's entries flushed.
//
// The file written is always one made by this process: it is created
// exclusively and never opened through a link, so a link, a file or a
// folder that someone else put at a name in the folder is never written
// through, overwritten or removed.
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// A new file that is to take the place of the target whole. Until Replace
// puts it in place the target stays as it was; a file never put in place
// is removed (at the latest when this object goes).
class ReplacementFile {
public:
    // Under a unique name in the target's folder: "." and the target's name,
    // a unique mark, then suffix (which lets readers that go by the ending
    // recognise the file). A target that is a device or a pipe is written
    // directly instead, as it stands: Replace then only ends the writing.
    static ReplacementFile Beside(const std::string& target, const std::string& suffix = ".tmp");
    // Under the fixed name temporaryPath, in the target's folder, for file
    // formats that name their temporary file. A link or a file left at that
    // name is taken away first (never followed); anything else there, such
    // as a folder, is left alone and no file is made.
    static ReplacementFile Named(const std::string& target, const std::string& temporaryPath);

    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&& other) noexcept;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    // The file was made (and not yet put in place or removed).
    bool IsMade() const { return m_made; }
    // Its name; empty when none could be made.
    const std::string& GetPath() const { return m_path; }
    // Why the first step that failed did: the system's error number (0 when
    // nothing failed) and the file it concerned (the new file, or the target
    // when that could not be replaced).
    int GetError() const { return m_error; }
    const std::string& GetErrorPath() const { return m_errorPath; }
    // The same for a message: the system's reason ("Is a directory", "No
    // space left on device"), and the file it concerned in brackets when
    // that is not the target. Empty when nothing failed.
    std::string GetErrorReason() const;

    // Appends bytes; false once any write has failed.
    bool Write(const void* bytes, std::size_t count);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes what was written to the disk and closes the file, which may
    // then be opened by its name; false when any write or the flush failed.
    bool Close();
    // Closes the file and renames it over the target. The target may be
    // missing, a regular file (whose permissions the new file takes) or a
    // link (replaced, not followed); anything else is refused. On failure
    // the target stays as it was and the file is removed, except when only
    // the folder's flush after the rename failed: the new content is then in
    // place but may not outlast a power cut, and the answer is still false.
    // What was written by name after Close (through a mapping, say) is the
    // writer's to flush before this.
    bool Replace();
    // Removes the file.
    void Discard();

private:
    explicit ReplacementFile(const std::string& target) : m_target(target) {}
    void Open(const std::string& path);
    void OpenStream();
    void Fail(int error, const std::string& path);

    std::string m_target;
    std::string m_path;
    int m_descriptor = -1;
    bool m_made = false;
    bool m_failed = false;
    bool m_stream = false;
    int m_error = 0;
    std::string m_errorPath;
};

// Replaces the file at path with bytes, by way of a ReplacementFile beside
// it. False when any step fails; path then holds what it held before.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);
// The same; on failure whyNot tells why (ReplacementFile::GetErrorReason).
bool WriteFileReplacingOrSay(const std::string& path, const std::string& bytes, std::string& whyNot);
// The same through the fixed temporary name temporaryPath (see Named).
bool WriteFileReplacing(const std::string& path, const std::string& bytes, const std::string& temporaryPath);

// Gives the file at path the content of existing by a hard link, made under
// a unique name beside path and renamed over it. False (path as it was)
// when the file system cannot link them or any step fails; false too, with
// the link in place, when the folder could not be flushed after it.
bool LinkFileReplacing(const std::string& existing, const std::string& path);

// Flushes a folder's entries (renames, new names) to the disk.
bool SyncDirectory(const std::string& path);

// For tests: the unique marks in the names made beside targets come from
// source in place of random letters, so that a test can make them clash with
// names already there. An empty function brings back the random marks. Set
// only while no other thread makes such names.
void SetUniqueMarkSource(std::function<std::string()> source);

}  // namespace platform
