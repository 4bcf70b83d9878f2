#pragma once
// The engine's side of the request interface for outside tools: a block of
// named shared memory ("GAME_mem"), the mutex that clients take in turn
// ("GAME_mutex") and the two events ("GAME_request", "GAME_result").
#include <cstdint>
#include <string>

#include "platform/InstanceLock.h"
#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"
#include "skiv/RequestManager.h"

// The first 24 bytes of the block; the data area follows.
struct SharedBlockHeader {
    char signature[4];         // "zq9@"
    std::int32_t processId;    // the engine's
    std::int32_t resultCode;   // of the last reply: 0 success, 1 error
    std::int32_t replyLength;  // bytes from the data area's start, final zero included
    std::int32_t dataSize;     // for the clients; the engine keeps its own copy
    std::int32_t reserved;     // neither written nor read by the engine
};
static_assert(sizeof(SharedBlockHeader) == 24);

class SharedMemoryInterface : public RequestArea {
public:
    SharedMemoryInterface() = default;
    ~SharedMemoryInterface();
    SharedMemoryInterface(const SharedMemoryInterface&) = delete;
    SharedMemoryInterface& operator=(const SharedMemoryInterface&) = delete;

    // Makes the four objects, each new, owner-only, and the block's header.
    // False, with nothing left open, when any of them exists or cannot be
    // made, or when the game name cannot form their names.
    bool Create(const char* gameName, int dataSize);
    // Stores the reply's length and result code and wakes the client.
    void SendResult(int length, int resultCode) override;
    // Unmaps and closes everything and removes the names this interface
    // made. Safe to call more than once.
    void Close();

    SharedBlockHeader* GetBlock() const { return static_cast<SharedBlockHeader*>(m_memory.Address()); }
    // The data area, and its size as this interface made it (the header's
    // word is the clients' to read and is never trusted back).
    char* GetData() const override;
    int GetDataSize() const override { return m_dataSize; }
    platform::NamedSemaphore& GetRequestEvent() { return m_requestEvent; }
    // Why the last Create failed.
    const std::string& GetErrorText() const { return m_errorText; }

    // Removes the objects an engine of the game left behind: the four names,
    // when an engine's block is there. Only the holder of the game's
    // single-instance lock may: no other engine of the game runs, so the
    // block is a dead engine's whatever process now has the id it names
    // (ids are reused). Without that lock nothing is touched, as the
    // objects may be a live engine's. True when they were removed.
    static bool RemoveLeftovers(const std::string& gameName, const platform::InstanceLock& gameLock);

private:
    bool Fail(const std::string& text);

    platform::NamedMutex m_mutex;
    platform::NamedSemaphore m_requestEvent;
    platform::NamedSemaphore m_resultEvent;
    platform::SharedMemory m_memory;
    std::string m_names[4];  // mutex, request, result, memory
    bool m_made[4] = {};     // which names this interface made
    int m_dataSize = 0;
    std::string m_errorText;
};
