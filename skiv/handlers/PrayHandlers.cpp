// The three PRAY rows share one table of fifteen sub-command handlers: the
// command dispatcher uses entries 0-1, the integer one 2-11, the string one
// 12-14, each at the offset of its kind plus the position of the second word.
#include "skiv/handlers/PrayHandlers.h"

#include "common/AppHost.h"
#include "pray/ChunkStream.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/PrayHandlersSupport.h"
#include "skiv/handlers/SubCommandDispatch.h"

// The order is part of the dispatch: moving or inserting an entry shifts what the fixed offsets 2
// and 12 below reach, and a call could then go through a slot of the wrong kind.
const OpSpecHandlers PrayHandlers::SubCommandHandlers[15] = {
    OpSpecHandlers::Command(&PrayHandlers::Command_REFR),     OpSpecHandlers::Command(&PrayHandlers::Command_GARB),
    OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_COUN), OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_AGTI),
    OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_DEPS), OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_FILE),
    OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_TEST), OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_INJT),
    OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_SIZE), OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_EXPO),
    OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_IMPO), OpSpecHandlers::IntegerRV(&PrayHandlers::IntegerRV_MAKE),
    OpSpecHandlers::StringRV(&PrayHandlers::StringRV_PREV),   OpSpecHandlers::StringRV(&PrayHandlers::StringRV_NEXT),
    OpSpecHandlers::StringRV(&PrayHandlers::StringRV_AGTS),
};

void PrayHandlers::Command_PRAY(SKIVMachine& vm) {
    SubCommandHandlers[ReadSubCommandPosition(vm, 2)].commandHandler(vm);
}

int PrayHandlers::IntegerRV_PRAY(SKIVMachine& vm) {
    // Position 0 reaches entry 2, COUN, and position 9 reaches entry 11, MAKE.
    return SubCommandHandlers[2 + ReadSubCommandPosition(vm, 10)].integerRVHandler(vm);
}

void PrayHandlers::StringRV_PRAY(SKIVMachine& vm, std::string& result) {
    SubCommandHandlers[12 + ReadSubCommandPosition(vm, 3)].stringRVHandler(vm, result);
}

BasicException PrayHandlers::ConvertPrayException(const PrayException& error) {
    return BasicException("Exception in Pray System - eid = " + std::to_string(error.eid) + ", msg = " + error.message);
}

namespace pray_handlers {

PrayManager& Manager() {
    PrayManager* manager = theAppHost().GetPrayManager();
    // A missing manager becomes a run error here, so callers can use the reference without a test.
    if (!manager)
        ThrowRunError(runErrorResourceCommandFailed);
    return *manager;
}

StringIntGroup ReadTagBlock(const std::string& chunkName) {
    // The chunk is held in a local until the group has been built, because the stream is set over
    // the chunk's own data.
    const PrayChunkPtr chunk = Manager().GetChunk(chunkName);
    ByteViewStream stream(chunk->GetData(), static_cast<std::size_t>(chunk->GetSize()));
    return StringIntGroup(stream);
}

// Must be called while an exception is being handled: the bare throw raises that one again so it
// can be sorted by type, and with none in flight it would end the program.
void ReportFailure() {
    try {
        throw;
    } catch (const SKIVMachine::RunError&) {
        // A run error already carries its report and passes unchanged; without this clause the
        // last one would replace it with the general error.
        throw;
    } catch (const PrayException& error) {
        RethrowAsRunError(PrayHandlers::ConvertPrayException(error));
    } catch (...) {
        ThrowRunError(runErrorResourceCommandFailed);
    }
}

}  // namespace pray_handlers
