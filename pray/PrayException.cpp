/*
 * Builds the resource-file manager's exceptions, pairing each message with its eid. The functions
 * return the exception and leave the throw to the caller.
 */
#include "pray/PrayException.h"

namespace PrayErrors {

PrayException ChunkNotFound(const std::string& name) {
    return {"Chunk not found in PrayManager::GetChunk - " + name, kChunkNotFound};
}

PrayException ChunkNotFoundForParentFile(const std::string& name) {
    return {"Chunk not found in PrayManager::GetChunkParentFile - " + name, kChunkNotFound};
}

// The switch picks only the opening words; name, path and eid are added for every case.
// kSeekFailed with name "a" and path "b" gives "File seek failed in PrayManager::GetChunk - a @ b"
// and eid 2. An eid without a case keeps its number but has no opening words.
PrayException LoadFailed(Eid eid, const std::string& name, const std::string& path) {
    const char* what = "";
    switch (eid) {
    case kOpenFailed: what = "Error Opening file in PrayManager::GetChunk - "; break;
    case kSeekFailed: what = "File seek failed in PrayManager::GetChunk - "; break;
    case kHeaderTooShort: what = "File too short in PrayManager::GetChunk (Reading Chunk Header) - "; break;
    case kDataTooShort: what = "File to short in PrayManager::GetChunk (Reading uncompressed Data) - "; break;
    case kCompressedDataTooShort: what = "File to short in PrayManager::GetChunk (Reading compressed Data) - "; break;
    case kSizeMismatch:
        what = "Data size mismatch after decompress in PrayManager::GetChunk (Checking uncompressed data) - ";
        break;
    default: break;
    }
    return {what + name + " @ " + path, eid};
}

PrayException ChunkExists(const std::string& name) {
    return {"Chunk already exists in PrayManager::AddChunkToFile - " + name, kChunkExists};
}

// Unlike LoadFailed, the default case does not pass eid on: whatever is not 8 or 9 is reported as
// kCannotOpenForAppend.
PrayException AppendRefused(Eid eid, const std::string& path) {
    switch (eid) {
    case kNotAPrayFile: return {"File " + path + " is _not_ a prayfile in PrayManager::AddChunkToFile", eid};
    case kNotLikeAPrayFile:
        return {"File " + path + " does not look like a prayfile to me. (PrayManager::AddChunkToFile)", eid};
    default: return {"File " + path + " could not be opened in PrayManager::AddChunkToFile", kCannotOpenForAppend};
    }
}

PrayException CompressFailed() {
    return {"Oh Pants! The compress failed!!!! (PrayManager::AddChunkToFile)", kCompressFailed};
}

}  // namespace PrayErrors
