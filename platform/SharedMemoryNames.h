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
inline constexpr std::size_t kReservedOffset = 20;
inline constexpr char kBlockSignature[4] = {'z', 'q', '9', '@'};

std::int32_t ReadBlockWord(const void* block, std::size_t offset);
void WriteBlockWord(void* block, std::size_t offset, std::int32_t value);

}  // namespace platform
