#pragma once
// Appends chunks to a resource file, creating the file (with its signature)
// when it is missing. Chunks already in the file are never read or
// rewritten. Refusals raise PrayException (eids 8-11) and write nothing,
// except that a file just created keeps its signature when compression fails.
#include <cstdint>
#include <string>

#include "pray/PrayFileHandle.h"

namespace PrayChunkAppender {

void Append(const std::string& name, const std::string& type, const std::string& path, std::int32_t size,
            const void* data, bool compress);

// Several appends to one file, which stays open between them: each append
// writes and refuses exactly as Append would, without opening the file and
// checking its signature again. After a refusal the next append starts over.
class Session {
public:
    explicit Session(const std::string& path) : m_givenPath(path) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Append(const std::string& name, const std::string& type, std::int32_t size, const void* data, bool compress);
    // Takes back every chunk this session appended: a file it created is
    // removed, one it found is cut back to the length it had. For a writer
    // whose chunks only make sense all together.
    void Discard();

private:
    void Open();
    void Refuse();

    std::string m_givenPath;
    std::string m_path;
    PrayFileHandle m_file;
    std::int64_t m_length = 0;  // of the file as the appends left it
    // What the session found when it first opened the file.
    bool m_opened = false;
    bool m_created = false;
    std::int64_t m_foundLength = 0;
};

}  // namespace PrayChunkAppender
