#pragma once
// The engine's side of the request interface for outside tools: a block of
// named shared memory ("GAME_mem"), the mutex that clients take in turn
// ("GAME_mutex") and the two events ("GAME_request", "GAME_result").
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/InstanceLock.h"
#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"
#include "skiv/RequestManager.h"

// The first 24 bytes of the block; the data area follows.
struct SharedBlockHeader {
    char signature[4];          // "zq9@"
    std::int32_t processId;     // the engine's
    std::int32_t resultCode;    // of the last reply: 0 success, 1 error
    std::int32_t replyLength;   // bytes from the data area's start, final zero included
    std::int32_t dataSize;      // for the clients; the engine keeps its own copy
    std::int32_t requestState;  // who has the data area (platform::RequestState)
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
    // Called for each wake of the request event, before the request is
    // answered: true when the block holds a request to answer, which is
    // then marked as being answered. False for a wake whose request has
    // been taken already, is still being written, or is being answered, and
    // for one that finds nothing written (an empty text in a free area): the
    // block is then left alone. A request its sender withdrew is never
    // answered: its wake frees the area. A client that keeps no request
    // state is answered at each wake that finds a text.
    bool TakeRequest();
    // Puts the reply in place of the request it answers, while the area
    // still holds that request, marks the area free, and wakes the client
    // unless it stopped waiting (RequestArea).
    void SendReply(std::string_view request, std::string_view replyBytes, int length, int resultCode) override;
    // Stores the reply's length and result code, marks the data area free
    // and wakes the client.
    void SendResult(int length, int resultCode);
    // Called once a reply stands in the area, before the area is marked
    // free (so before any client may write again). Every wake of the
    // request event given until then was given for a text the reply has now
    // replaced; the owner of the listener drops those still queued, so that
    // no wake finds the engine's own reply and takes it for a request of a
    // client that keeps no state. Only what a client wrote is a request.
    void SetReplyInPlaceHandler(std::function<void()> dropQueuedWakes) { m_replyInPlace = std::move(dropQueuedWakes); }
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

    // Removes every object that bears the game's four names: those of a
    // killed engine (all of them, or the ones it had made when it was
    // killed) and any a client made. Only the holder of the game's
    // single-instance lock may: no other engine of the game runs, so none of
    // them is a live engine's, whatever process a block names (ids are
    // reused). Without that lock nothing is touched. True when anything was
    // removed.
    static bool RemoveLeftovers(const std::string& gameName, const platform::InstanceLock& gameLock);

private:
    bool Fail(const std::string& text);
    bool AreaHolds(std::string_view request) const;
    void DropWakesForTheAnsweredRequest();

    platform::NamedMutex m_mutex;
    platform::NamedSemaphore m_requestEvent;
    platform::NamedSemaphore m_resultEvent;
    platform::SharedMemory m_memory;
    std::string m_names[4];  // mutex, request, result, memory
    bool m_made[4] = {};     // which names this interface made
    int m_dataSize = 0;
    std::string m_errorText;
    // A request taken is being answered.
    bool m_answering = false;
    std::function<void()> m_replyInPlace;
};
