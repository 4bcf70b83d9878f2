#include "platform/RequestClient.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/NamedMutex.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"
#include "platform/SharedMemoryNames.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using Status = RequestOutcome::Status;

// Waits are cut into slices so that an engine that has ended is noticed.
constexpr int kSliceMs = 100;

RequestOutcome Fail(Status status, std::string error) {
    RequestOutcome outcome;
    outcome.status = status;
    outcome.error = std::move(error);
    return outcome;
}

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kSliceMs));
}

// Marks the request in the area as its sender gone, and wipes the text of
// one the engine has not taken, so that a wake left for it finds nothing to
// answer. Answers the state it found: kRequestWritten (withdrawn),
// kRequestAnswering (answered to nobody), or another (nothing to give up).
std::int32_t GiveUpRequest(char* block) {
    for (;;) {
        const std::int32_t state = LoadRequestState(block);
        if (state != kRequestWritten && state != kRequestAnswering)
            return state;
        if (!ChangeRequestState(block, state, kSenderGone))
            continue;
        if (state == kRequestWritten)
            block[kBlockHeaderSize] = '\0';
        return state;
    }
}

}  // namespace

RequestOutcome SendRequest(const std::string& gameName, const std::string& request, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::string memName, mutexName, requestName, resultName;
    if (!FormRequestObjectName(gameName, kMemorySuffix, memName) ||
        !FormRequestObjectName(gameName, kMutexSuffix, mutexName) ||
        !FormRequestObjectName(gameName, kRequestSuffix, requestName) ||
        !FormRequestObjectName(gameName, kResultSuffix, resultName))
        return Fail(Status::BadName,
                    "game name \"" + gameName + "\" is empty, holds '/' or is too long for the request objects");

    SharedMemory memory;
    switch (memory.Open(memName, true)) {
    case NamedObjectResult::Ok: break;
    case NamedObjectResult::Missing:
        return Fail(Status::NoAnswer, "no engine is running for game \"" + gameName + "\"");
    default: return Fail(Status::Failed, memory.ErrorText());
    }
    char* block = static_cast<char*>(memory.Address());
    if (memory.Size() < kBlockHeaderSize || std::memcmp(block, kBlockSignature, 4) != 0)
        return Fail(Status::NoAnswer, memName + " is not an engine's request block");
    const std::int32_t dataSize = ReadBlockWord(block, kDataSizeOffset);
    if (dataSize <= 0 || static_cast<std::size_t>(dataSize) > memory.Size() - kBlockHeaderSize)
        return Fail(Status::NoAnswer, memName + " has a data size that does not match the block");
    const int engine = ReadBlockWord(block, kProcessIdOffset);
    if (ProcessHasEnded(engine))
        return Fail(Status::NoAnswer, "the engine of game \"" + gameName + "\" has ended");
    if (request.size() > static_cast<std::size_t>(dataSize) - 1)
        return Fail(Status::TooLarge, "the request has " + std::to_string(request.size()) +
                                          " bytes; the engine takes at most " + std::to_string(dataSize - 1));

    NamedMutex mutex;
    NamedSemaphore requestEvent, resultEvent;
    if (mutex.Open(mutexName) != NamedObjectResult::Ok)
        return Fail(Status::NoAnswer, mutex.ErrorText());
    if (requestEvent.Open(requestName) != NamedObjectResult::Ok)
        return Fail(Status::NoAnswer, requestEvent.ErrorText());
    if (resultEvent.Open(resultName) != NamedObjectResult::Ok)
        return Fail(Status::NoAnswer, resultEvent.ErrorText());

    const std::string ended = "the engine of game \"" + gameName + "\" has ended";
    bool abandoned = false;
    for (;;) {
        LockResult lock = mutex.Lock(RemainingMs(deadline));
        if (lock == LockResult::Acquired || lock == LockResult::Abandoned) {
            abandoned = lock == LockResult::Abandoned;
            break;
        }
        if (lock == LockResult::Failed)
            return Fail(Status::Failed, mutex.ErrorText());
        if (ProcessHasEnded(engine))
            return Fail(Status::NoAnswer, ended);
        if (Clock::now() >= deadline)
            return Fail(Status::NoAnswer,
                        "the request was not sent: another client kept the request interface of game \"" + gameName +
                            "\" until the time ran out");
    }

    // A holder that died left its request to nobody: one not yet taken is
    // withdrawn, one being answered is answered to nobody. It may have died
    // before it signalled: the engine is woken once more, and a wake that
    // finds nothing to answer is left alone.
    if (abandoned && GiveUpRequest(block) == kRequestWritten)
        requestEvent.Set();
    for (;;) {
        const std::int32_t state = LoadRequestState(block);
        if (state != kRequestWritten && state != kRequestAnswering && state != kSenderGone) {
            // Free, or a holder died while writing into it.
            if (ChangeRequestState(block, state, kRequestWriting))
                break;
            continue;
        }
        // Written, being answered, or left by a client that gave up: the
        // engine frees it, signalling only a reply someone waits for.
        const WaitResult wait = resultEvent.Wait(RemainingMs(deadline));
        if (wait == WaitResult::Failed)
            return Fail(Status::Failed, "cannot wait for " + resultName);
        if (wait == WaitResult::Signalled)
            continue;
        if (ProcessHasEnded(engine))
            return Fail(Status::NoAnswer, ended);
        if (Clock::now() >= deadline)
            return Fail(Status::NoAnswer, "the request was not sent: the engine of game \"" + gameName +
                                              "\" was still answering an earlier request");
    }

    // A reply to an earlier client that gave up must not be taken for ours.
    resultEvent.Reset();
    std::memcpy(block + kBlockHeaderSize, request.data(), request.size());
    block[kBlockHeaderSize + request.size()] = '\0';
    StoreRequestState(block, kRequestWritten);
    if (!requestEvent.Set()) {
        // Unsignalled, it would keep the area from the next client.
        GiveUpRequest(block);
        return Fail(Status::Failed, "cannot signal " + requestName);
    }

    // Ours is answered once the engine has made the area free and signalled.
    // A signal that finds the area still ours is an earlier reply's.
    for (;;) {
        const WaitResult wait = resultEvent.Wait(RemainingMs(deadline));
        if (wait == WaitResult::Failed)
            return Fail(Status::Failed, "cannot wait for " + resultName);
        if (wait == WaitResult::Signalled && LoadRequestState(block) == kAreaFree)
            break;
        if (wait == WaitResult::Signalled)
            continue;
        if (ProcessHasEnded(engine)) {
            RequestOutcome outcome = Fail(Status::NoAnswer, ended);
            outcome.sent = true;
            return outcome;
        }
        if (Clock::now() < deadline)
            continue;
        const std::int32_t left = GiveUpRequest(block);
        // Freed just now: its signal follows at once.
        if (left == kAreaFree && resultEvent.Wait(kSliceMs) == WaitResult::Signalled)
            break;
        RequestOutcome outcome =
            Fail(Status::NoAnswer, left == kRequestWritten
                                       ? "the request was sent, but the engine of game \"" + gameName +
                                             "\" did not take it in time; it was withdrawn and will not run"
                                       : "the request was sent, but the engine of game \"" + gameName +
                                             "\" did not answer in time; it may still run");
        outcome.sent = true;
        return outcome;
    }

    RequestOutcome outcome;
    outcome.status = Status::Answered;
    outcome.sent = true;
    outcome.resultCode = ReadBlockWord(block, kResultCodeOffset);
    // The length is the engine's word; it is kept within the data area.
    std::int32_t length = std::clamp<std::int32_t>(ReadBlockWord(block, kReplyLengthOffset), 0, dataSize);
    const char* reply = block + kBlockHeaderSize;
    if (length > 0 && reply[length - 1] == '\0')
        --length;
    outcome.reply.assign(reply, static_cast<std::size_t>(length));
    return outcome;  // the mutex is released as it goes out of scope
}

}  // namespace platform
