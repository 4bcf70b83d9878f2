#include "app/SharedMemoryInterface.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/FlightRecorder.h"
#include "platform/SharedMemoryNames.h"

static_assert(std::endian::native == std::endian::little, "the block's words are little-endian int32");

namespace {

enum { kMutex, kRequest, kResult, kMemory };

// Looks at the request state made again when a client changed it between the
// look and the change; a client changes it at most a few times per request.
constexpr int kStateChangeAttempts = 3;
const char* const kSuffixes[4] = {platform::kMutexSuffix, platform::kRequestSuffix, platform::kResultSuffix,
                                  platform::kMemorySuffix};

bool FormNames(const std::string& gameName, std::string (&names)[4]) {
    for (int i = 0; i < 4; ++i)
        if (!platform::FormRequestObjectName(gameName, kSuffixes[i], names[i]))
            return false;
    return true;
}

}  // namespace

SharedMemoryInterface::~SharedMemoryInterface() { Close(); }

char* SharedMemoryInterface::GetData() const {
    char* block = static_cast<char*>(m_memory.Address());
    return block ? block + sizeof(SharedBlockHeader) : nullptr;
}

bool SharedMemoryInterface::Fail(const std::string& text) {
    Close();
    m_errorText = text;
    // The start-up dialog's text is general; the log says which object failed.
    theFlightRecorder().Log(FlightRecorder::Errors, "SharedMemoryInterface::Create: %s", text);
    return false;
}

bool SharedMemoryInterface::RemoveLeftovers(const std::string& gameName, const platform::InstanceLock& gameLock) {
    if (!gameLock.Holds(platform::InstanceLock::NameForGame(gameName)))
        return false;
    std::string names[4];
    if (!FormNames(gameName, names))
        return false;
    // No other engine of the game runs, so whatever bears these names was
    // left by one that was killed (perhaps before its block was made) or
    // made by a client: none of it serves anyone.
    const bool removed[4] = {
        platform::NamedMutex::Unlink(names[kMutex]), platform::NamedSemaphore::Unlink(names[kRequest]),
        platform::NamedSemaphore::Unlink(names[kResult]), platform::SharedMemory::Unlink(names[kMemory])};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        if (!removed[i])
            continue;
        any = true;
        theFlightRecorder().Log(FlightRecorder::SystemTrace, "SharedMemoryInterface: removed the leftover %s\n",
                                names[i]);
    }
    return any;
}

bool SharedMemoryInterface::Create(const char* gameName, int dataSize) {
    Close();
    m_errorText.clear();
    const std::string game = gameName ? gameName : "";
    if (!FormNames(game, m_names))
        return Fail("The game name \"" + game + "\" is empty, holds '/' or is too long to name shared memory.");
    if (dataSize <= 0)
        return Fail("The shared memory's data size must be above 0.");

    using platform::NamedObjectResult;
    // The mutex is held until the block is ready, so no client uses a block
    // being made.
    if (m_mutex.Create(m_names[kMutex], true) != NamedObjectResult::Ok)
        return Fail(m_mutex.ErrorText());
    m_made[kMutex] = true;
    if (m_requestEvent.Create(m_names[kRequest]) != NamedObjectResult::Ok)
        return Fail(m_requestEvent.ErrorText());
    m_made[kRequest] = true;
    if (m_resultEvent.Create(m_names[kResult]) != NamedObjectResult::Ok)
        return Fail(m_resultEvent.ErrorText());
    m_made[kResult] = true;
    if (m_memory.Create(m_names[kMemory], sizeof(SharedBlockHeader) + static_cast<std::size_t>(dataSize)) !=
        NamedObjectResult::Ok)
        return Fail(m_memory.ErrorText());
    m_made[kMemory] = true;

    SharedBlockHeader* header = GetBlock();
    std::memcpy(header->signature, platform::kBlockSignature, 4);
    header->processId = platform::CurrentProcessId();
    header->replyLength = 0;
    header->dataSize = dataSize;
    m_dataSize = dataSize;
    m_mutex.Unlock();
    return true;
}

bool SharedMemoryInterface::TakeRequest() {
    SharedBlockHeader* header = GetBlock();
    if (!header || m_answering)
        return false;
    // A client may change the state between the look and the change (a
    // sender that gives up, or one that begins to write): the look is made
    // again.
    for (int attempt = 0; attempt < kStateChangeAttempts; ++attempt) {
        const std::int32_t state = platform::LoadRequestState(header);
        if (state == platform::kRequestAnswering || state == platform::kRequestWriting)
            return false;
        if (state == platform::kSenderGone) {
            // Withdrawn before it was taken: its wake frees the area.
            if (!platform::ChangeRequestState(header, state, platform::kAreaFree))
                continue;
            return false;
        }
        // Written; or a free area that a client of the first layout, which
        // keeps no state, has written its request into. A free area with an
        // empty text holds nothing to answer: a wake left for a withdrawn
        // request.
        if (state != platform::kRequestWritten && GetData()[0] == '\0')
            return false;
        if (!platform::ChangeRequestState(header, state, platform::kRequestAnswering))
            continue;
        m_answering = true;
        return true;
    }
    return false;
}

bool SharedMemoryInterface::AreaHolds(std::string_view request) const {
    const char* data = GetData();
    const std::size_t size = static_cast<std::size_t>(m_dataSize);
    if (!data || request.size() > size || std::memcmp(data, request.data(), request.size()) != 0)
        return false;
    // Ended where it ended, or filling the whole area.
    return request.size() == size || data[request.size()] == '\0';
}

void SharedMemoryInterface::SendReply(std::string_view request, std::string_view replyBytes, int length,
                                      int resultCode) {
    SharedBlockHeader* header = GetBlock();
    if (!header)
        return;
    m_answering = false;
    // Another request written over this one is served at its own wake; the
    // reply is nobody's.
    const bool holds = AreaHolds(request);
    if (holds) {
        std::memcpy(GetData(), replyBytes.data(), std::min(replyBytes.size(), static_cast<std::size_t>(m_dataSize)));
        header->replyLength = length;
        header->resultCode = resultCode;
        DropWakesForTheAnsweredRequest();
    }
    const std::int32_t left = platform::ExchangeRequestState(header, platform::kAreaFree);
    if (holds && left != platform::kSenderGone)
        m_resultEvent.Set();
}

// Until the area is free again no other client can have written, so every
// wake still to come for it was given for the request just answered: the
// signal the listener has not taken yet, and the wakes it has queued.
void SharedMemoryInterface::DropWakesForTheAnsweredRequest() {
    if (!m_replyInPlace)
        return;
    m_requestEvent.Reset();
    m_replyInPlace();
}

void SharedMemoryInterface::SendResult(int length, int resultCode) {
    SharedBlockHeader* header = GetBlock();
    if (!header)
        return;
    header->replyLength = length;
    header->resultCode = resultCode;
    m_answering = false;
    DropWakesForTheAnsweredRequest();
    platform::StoreRequestState(header, platform::kAreaFree);
    m_resultEvent.Set();
}

void SharedMemoryInterface::Close() {
    m_memory.Close();
    m_requestEvent.Close();
    m_resultEvent.Close();
    m_mutex.Close();
    // Named objects outlive the processes that use them: the ones made here
    // go with the interface. The block goes last, so a process killed on
    // the way leaves a block that marks the rest as leftovers.
    if (m_made[kMutex])
        platform::NamedMutex::Unlink(m_names[kMutex]);
    if (m_made[kRequest])
        platform::NamedSemaphore::Unlink(m_names[kRequest]);
    if (m_made[kResult])
        platform::NamedSemaphore::Unlink(m_names[kResult]);
    if (m_made[kMemory])
        platform::SharedMemory::Unlink(m_names[kMemory]);
    for (bool& made : m_made)
        made = false;
    m_dataSize = 0;
    m_answering = false;
}
