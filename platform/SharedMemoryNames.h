#pragma once
// The outside-request objects of one game and the layout of their block,
// shared by the engine's side and the client's.
#include <cstdint>
#include <string>

namespace platform {

// Every object name is formed in a buffer of this many characters, its
// final zero included.
inline constexpr std::size_t kRequestNameBufferSize = 128;

inline constexpr const char* kMutexSuffix = "_mutex";
inline constexpr const char* kRequestSuffix = "_request";
inline constexpr const char* kResultSuffix = "_result";
inline constexpr const char* kMemorySuffix = "_mem";

// Forms the object name "/GAME" + suffix. False (and out untouched) when the
// game name is empty, holds '/' or a zero byte, or the name would not fit
// the buffer.
bool FormRequestObjectName(const std::string& gameName, const char* suffix, std::string& out);

// Block header: six little-endian int32 words, then the data area.
inline constexpr std::size_t kBlockHeaderSize = 24;
inline constexpr std::size_t kSignatureOffset = 0;
inline constexpr std::size_t kProcessIdOffset = 4;
inline constexpr std::size_t kResultCodeOffset = 8;
inline constexpr std::size_t kReplyLengthOffset = 12;
inline constexpr std::size_t kDataSizeOffset = 16;
// The request state (below); the header's sixth word.
inline constexpr std::size_t kRequestStateOffset = 20;
inline constexpr char kBlockSignature[4] = {'z', 'q', '9', '@'};

std::int32_t ReadBlockWord(const void* block, std::size_t offset);
void WriteBlockWord(void* block, std::size_t offset, std::int32_t value);

// The request state says who has the data area, so that a reply answers
// only the request that asked it, even after a client has given up waiting.
// A client holding the mutex marks the area as being written, writes its
// request, marks it written, and signals; the engine takes a written
// request, answers it, and marks the area free before it signals the
// result. A client that finds a request written or being answered waits
// until the area is free before it writes. A client that stops waiting
// marks its request as its sender gone: one the engine has not taken yet is
// withdrawn (its text is wiped, and it is never answered), and one being
// answered is answered to nobody (no result is signalled). A fresh block
// reads free.
enum RequestState : std::int32_t {
    kAreaFree = 0,          // holds the last reply, or nothing yet
    kRequestWritten = 1,    // holds a request the engine has not taken
    kRequestAnswering = 2,  // the engine is answering the request in it
    kRequestWriting = 3,    // a client is writing a request into it
    kSenderGone = 4,        // its request's sender stopped waiting for the reply
};
// The state word is read and changed atomically: both sides use it at once.
std::int32_t LoadRequestState(const void* block);
void StoreRequestState(void* block, std::int32_t state);
// Sets the state and answers the one it replaced.
std::int32_t ExchangeRequestState(void* block, std::int32_t state);
// Changes the state from `expected` to `desired`; false (and nothing
// changed) when the state was not `expected`.
bool ChangeRequestState(void* block, std::int32_t expected, std::int32_t desired);

}  // namespace platform
