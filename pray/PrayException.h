#pragma once
// The failures of the resource-file manager: a number (eid) that callers and
// scripts test, and an English message naming the failing operation. Kept
// apart from BasicException: the script commands report it under its own
// heading with the number.
#include <cstdint>
#include <exception>
#include <string>

class PrayException : public std::exception {
public:
    PrayException(std::string message, std::int32_t eid) : message(std::move(message)), eid(eid) {}

    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
    std::int32_t eid;
};

// The refusals, one per eid, with their exact texts. name is the chunk's
// name, path the resource file concerned.
namespace PrayErrors {

enum Eid : std::int32_t {
    kChunkNotFound = 0,
    kOpenFailed = 1,
    kSeekFailed = 2,
    kHeaderTooShort = 3,
    kDataTooShort = 4,
    kCompressedDataTooShort = 5,
    kSizeMismatch = 6,
    kChunkExists = 7,
    kNotAPrayFile = 8,
    kNotLikeAPrayFile = 9,
    kCompressFailed = 10,
    kCannotOpenForAppend = 11,
};

PrayException ChunkNotFound(const std::string& name);
PrayException ChunkNotFoundForParentFile(const std::string& name);
// eids 1-6: loading a chunk (or its header) from its recorded file.
PrayException LoadFailed(Eid eid, const std::string& name, const std::string& path);
PrayException ChunkExists(const std::string& name);
// eids 8, 9 and 11: the file given to append to.
PrayException AppendRefused(Eid eid, const std::string& path);
PrayException CompressFailed();

}  // namespace PrayErrors
