#include "app/SharedMemoryInterface.h"

#include <bit>
#include <cstring>

#include "common/FlightRecorder.h"
#include "platform/SharedMemoryNames.h"

static_assert(std::endian::native == std::endian::little, "the block's words are little-endian int32");

namespace {

enum { kMutex, kRequest, kResult, kMemory };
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
    char* block = static_cast<char*>(myMemory.Address());
    return block ? block + sizeof(SharedBlockHeader) : nullptr;
}

bool SharedMemoryInterface::Fail(const std::string& text) {
    Close();
    myErrorText = text;
    // The start-up dialog's text is general; the log says which object failed.
    theFlightRecorder().Log(FlightRecorder::Errors, "SharedMemoryInterface::Create: %s", text);
    return false;
}

bool SharedMemoryInterface::RemoveLeftovers(const std::string& gameName) {
    std::string names[4];
    if (!FormNames(gameName, names))
        return false;
    platform::SharedMemory old;
    if (old.Open(names[kMemory], false) != platform::NamedObjectResult::Ok)
        return false;
    const char* block = static_cast<const char*>(old.Address());
    if (old.Size() < sizeof(SharedBlockHeader) || std::memcmp(block, platform::kBlockSignature, 4) != 0 ||
        !platform::ProcessHasEnded(platform::ReadBlockWord(block, platform::kProcessIdOffset)))
        return false;
    old.Close();
    platform::NamedMutex::Unlink(names[kMutex]);
    platform::NamedSemaphore::Unlink(names[kRequest]);
    platform::NamedSemaphore::Unlink(names[kResult]);
    platform::SharedMemory::Unlink(names[kMemory]);
    return true;
}

bool SharedMemoryInterface::Create(const char* gameName, int dataSize) {
    Close();
    myErrorText.clear();
    const std::string game = gameName ? gameName : "";
    if (!FormNames(game, myNames))
        return Fail("The game name \"" + game + "\" is empty, holds '/' or is too long to name shared memory.");
    if (dataSize <= 0)
        return Fail("The shared memory's data size must be above 0.");
    RemoveLeftovers(game);

    using platform::NamedObjectResult;
    // The mutex is held until the block is ready, so no client uses a block
    // being made.
    if (myMutex.Create(myNames[kMutex], true) != NamedObjectResult::Ok)
        return Fail(myMutex.ErrorText());
    myMade[kMutex] = true;
    if (myRequestEvent.Create(myNames[kRequest]) != NamedObjectResult::Ok)
        return Fail(myRequestEvent.ErrorText());
    myMade[kRequest] = true;
    if (myResultEvent.Create(myNames[kResult]) != NamedObjectResult::Ok)
        return Fail(myResultEvent.ErrorText());
    myMade[kResult] = true;
    if (myMemory.Create(myNames[kMemory], sizeof(SharedBlockHeader) + static_cast<std::size_t>(dataSize)) !=
        NamedObjectResult::Ok)
        return Fail(myMemory.ErrorText());
    myMade[kMemory] = true;

    SharedBlockHeader* header = GetBlock();
    std::memcpy(header->signature, platform::kBlockSignature, 4);
    header->processId = platform::CurrentProcessId();
    header->replyLength = 0;
    header->dataSize = dataSize;
    myDataSize = dataSize;
    myMutex.Unlock();
    return true;
}

void SharedMemoryInterface::SendResult(int length, int resultCode) {
    SharedBlockHeader* header = GetBlock();
    if (!header)
        return;
    header->replyLength = length;
    header->resultCode = resultCode;
    myResultEvent.Set();
}

void SharedMemoryInterface::Close() {
    myMemory.Close();
    myRequestEvent.Close();
    myResultEvent.Close();
    myMutex.Close();
    // Named objects outlive the processes that use them: the ones made here
    // go with the interface.
    if (myMade[kMemory])
        platform::SharedMemory::Unlink(myNames[kMemory]);
    if (myMade[kRequest])
        platform::NamedSemaphore::Unlink(myNames[kRequest]);
    if (myMade[kResult])
        platform::NamedSemaphore::Unlink(myNames[kResult]);
    if (myMade[kMutex])
        platform::NamedMutex::Unlink(myNames[kMutex]);
    for (bool& made : myMade)
        made = false;
    myDataSize = 0;
}
