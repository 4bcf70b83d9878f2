// The HIST commands and values, and OOWW: scripts read and extend the life
// histories that the world keeps by moniker.
#include "skiv/handlers/HistoryHandlers.h"

#include <string>

#include "agents/AgentManager.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "creature/LinguisticFaculty.h"
#include "display/SharedGallery.h"
#include "skiv/SKIVMachine.h"
#include "skiv/handlers/CurrentWorld.h"

using handler_world::CurrentWorld;

namespace {

// Events hold a photo's name without this extension; PhotoFile adds it whenever the file itself is
// needed.
const char* const kPhotoExtension = ".s16";

std::string FetchHistoryString(SKIVMachine& vm) {
    std::string text;
    vm.FetchStringRV(text);
    return text;
}

// Asked of the current world on each call and not kept, so the handlers here work on the store of
// the world that is current at that moment.
HistoryStore& Histories() { return CurrentWorld().GetHistoryStore(); }

// Fetches a moniker: its history, made when missing.
CreatureHistory& FetchHistory(SKIVMachine& vm) { return Histories().GetCreatureHistory(FetchHistoryString(vm)); }

// Fetches a moniker and an event index: that event, or run error 96.
LifeEvent& FetchEvent(SKIVMachine& vm) {
    // The moniker comes before the index in the script. As the history is made when missing, an
    // unknown moniker ends in the event index error only after a history for it exists.
    CreatureHistory& history = FetchHistory(vm);
    const int index = vm.FetchIntegerRV();
    LifeEvent* event = history.GetLifeEvent(index);
    if (!event)
        ThrowRunError(runErrorEventIndex);
    // The event still belongs to its history: UTXT and FOTO write through this reference, so it
    // must not be replaced by a copy.
    return *event;
}

FilePath PhotoFile(const std::string& photo) { return FilePath(photo + kPhotoExtension, IMAGES_DIR, true); }

// Hands the event's photograph to the attic, unless a gallery of it is still
// loaded (run error 49, the photo kept).
void ReleasePhoto(LifeEvent& event) {
    // An event without a photo has nothing to release. Without this test the file name would be
    // the bare extension.
    if (event.photo.empty())
        return;
    const FilePath file = PhotoFile(event.photo);
    // Tested before anything is changed, so the error leaves both the file and the event's photo
    // name as they were.
    if (theSharedGallery().IsGalleryInUse(file))
        ThrowRunError(runErrorPhotoInUse);
    // The event's photo name is left set here. The callers deal with it next: WIPE clears it and
    // FOTO overwrites it.
    CurrentWorld().MarkFileForAttic(file);
}

bool MayWipe(int status) {
    // Only these four statuses permit a wipe. Any other one, including a status added later, is
    // refused.
    return status == kMonikerUnknown || status == kMonikerExported || status == kMonikerDeadAndGone ||
           status == kMonikerUnreferenced;
}

int CalendarTick(SKIVMachine& vm) { return vm.FetchIntegerRV(); }

}  // namespace

// Passes the moniker straight to the store and not through FetchHistory, which would make a
// history for a moniker that has none.
int HistoryHandlers::IntegerRV_OOWW(SKIVMachine& vm) { return Histories().GetMonikerStatus(FetchHistoryString(vm)); }

void HistoryHandlers::Command_EVNT(SKIVMachine& vm) {
    CreatureHistory& history = FetchHistory(vm);
    const int type = vm.FetchIntegerRV();
    // Each operand is fetched in a statement of its own. C++ does not fix the order in which
    // function arguments are evaluated, so fetching both monikers inside the AddEvent call could
    // swap them.
    const std::string moniker1 = FetchHistoryString(vm);
    const std::string moniker2 = FetchHistoryString(vm);
    history.AddEvent(type, moniker1, moniker2, true);
}

void HistoryHandlers::Command_UTXT(SKIVMachine& vm) {
    // The event is found before the text is fetched, so a bad index raises its error without the
    // text operand being evaluated.
    LifeEvent& event = FetchEvent(vm);
    event.userText = FetchHistoryString(vm);
}

void HistoryHandlers::Command_NAME(SKIVMachine& vm) {
    // Kept in a variable because it is needed twice: for the history here and for finding the
    // creature below.
    const std::string moniker = FetchHistoryString(vm);
    CreatureHistory& history = Histories().GetCreatureHistory(moniker);
    const std::string name = FetchHistoryString(vm);
    // Setting the same name again must end here, or the creature's word for it would be reset
    // although nothing changed.
    if (history.name == name)
        return;
    history.name = name;
    // A living creature of this moniker learns its new name afresh.
    AgentHandle creature = theAgentManager().FindCreatureByMoniker(moniker);
    // With no linguistic faculty to be had for this moniker the pointer is null, and only the
    // history takes the new name.
    if (LinguisticFaculty* words = LinguisticFaculty::Of(creature)) {
        words->ResetWordStrength(LinguisticFaculty::kPersonal, 0);
        words->SetWord(LinguisticFaculty::kPersonal, 0, name, false);
    }
}

void HistoryHandlers::Command_WIPE(SKIVMachine& vm) {
    const std::string moniker = FetchHistoryString(vm);
    HistoryStore& store = Histories();
    CreatureHistory& history = store.GetCreatureHistory(moniker);
    // Tested before any photo is released, so a refused wipe changes no event.
    if (!MayWipe(store.GetMonikerStatus(moniker)))
        ThrowRunError(runErrorWipeForbidden);
    // The photos must go before the history does, since the events hold the names of their files.
    for (LifeEvent& event : history.events) {
        ReleasePhoto(event);
        // Cleared at once, event by event. If a later photo is still in use, the error leaves the
        // history standing with the earlier photos already handed over, and a second WIPE skips
        // those because their names are empty.
        event.photo.clear();
    }
    // The history reference above must not be used after this call.
    store.WipeCreatureHistory(moniker);
}

void HistoryHandlers::Command_FOTO(SKIVMachine& vm) {
    LifeEvent& event = FetchEvent(vm);
    const std::string photo = FetchHistoryString(vm);
    // Comes before the old photo is released, so an error raised here leaves the event with the
    // photo it had.
    CheckContentName(photo);
    // Must run before the assignment below, because it finds the old file through event.photo.
    ReleasePhoto(event);
    event.photo = photo;
}

int HistoryHandlers::IntegerRV_COUN(SKIVMachine& vm) {
    const std::string moniker = FetchHistoryString(vm);
    HistoryStore& store = Histories();
    // Looks first whether a history exists, so that counting the events of an unknown moniker
    // gives 0 and does not make a history for it.
    return store.HasCreatureHistory(moniker) ? store.GetCreatureHistory(moniker).GetEventCount() : 0;
}

// These values share FetchEvent's rules: moniker first, then index, and a run error when there is
// no such event.
int HistoryHandlers::IntegerRV_TYPE(SKIVMachine& vm) { return FetchEvent(vm).type; }
int HistoryHandlers::IntegerRV_WTIK(SKIVMachine& vm) { return FetchEvent(vm).worldTick; }
int HistoryHandlers::IntegerRV_TAGE(SKIVMachine& vm) { return FetchEvent(vm).ageInTicks; }
int HistoryHandlers::IntegerRV_RTIM(SKIVMachine& vm) { return FetchEvent(vm).realTime; }
int HistoryHandlers::IntegerRV_CAGE(SKIVMachine& vm) { return FetchEvent(vm).lifeStage; }
// From here to CROS only a moniker is fetched. Unlike COUN, asking about an unknown one makes its
// history, and the answer is read from that new record.
int HistoryHandlers::IntegerRV_GEND(SKIVMachine& vm) { return FetchHistory(vm).gender; }
// Scripts see the genus one higher than it is stored: a stored 0 is returned as 1.
int HistoryHandlers::IntegerRV_GNUS(SKIVMachine& vm) { return FetchHistory(vm).genus + 1; }
int HistoryHandlers::IntegerRV_VARI(SKIVMachine& vm) { return FetchHistory(vm).variant; }
int HistoryHandlers::IntegerRV_MUTE(SKIVMachine& vm) { return FetchHistory(vm).pointMutationCount; }
int HistoryHandlers::IntegerRV_CROS(SKIVMachine& vm) { return FetchHistory(vm).crossoverCount; }

int HistoryHandlers::IntegerRV_FIND(SKIVMachine& vm) {
    const CreatureHistory& history = FetchHistory(vm);
    // The type gets its own statement so that it is fetched before the index. With both fetches in
    // the argument list below, C++ could evaluate them in either order. FINR does the same.
    const int type = vm.FetchIntegerRV();
    return history.FindLifeEvent(type, vm.FetchIntegerRV());
}

int HistoryHandlers::IntegerRV_FINR(SKIVMachine& vm) {
    const CreatureHistory& history = FetchHistory(vm);
    const int type = vm.FetchIntegerRV();
    return history.FindLifeEventReverse(type, vm.FetchIntegerRV());
}

// The calendar of the given tick, with the current world's lengths.
int HistoryHandlers::IntegerRV_SEAN(SKIVMachine& vm) {
    // Script integers are signed, ticks are not. The cast maps the upper half of the tick range
    // back from negative numbers: -1 stands for tick 4294967295. TIME, YEAR and DATE convert the
    // same way.
    return CurrentWorld().GetSeason(false, static_cast<std::uint32_t>(CalendarTick(vm)));
}
int HistoryHandlers::IntegerRV_TIME(SKIVMachine& vm) {
    return CurrentWorld().GetTimeOfDay(false, static_cast<std::uint32_t>(CalendarTick(vm)));
}
int HistoryHandlers::IntegerRV_YEAR(SKIVMachine& vm) {
    return CurrentWorld().GetYear(false, static_cast<std::uint32_t>(CalendarTick(vm)));
}
int HistoryHandlers::IntegerRV_DATE(SKIVMachine& vm) {
    return CurrentWorld().GetDayInSeason(false, static_cast<std::uint32_t>(CalendarTick(vm)));
}

void HistoryHandlers::StringRV_MON1(SKIVMachine& vm, std::string& result) { result = FetchEvent(vm).moniker1; }
void HistoryHandlers::StringRV_MON2(SKIVMachine& vm, std::string& result) { result = FetchEvent(vm).moniker2; }
void HistoryHandlers::StringRV_UTXT(SKIVMachine& vm, std::string& result) { result = FetchEvent(vm).userText; }
void HistoryHandlers::StringRV_WNAM(SKIVMachine& vm, std::string& result) { result = FetchEvent(vm).worldName; }
void HistoryHandlers::StringRV_WUID(SKIVMachine& vm, std::string& result) { result = FetchEvent(vm).worldUniqueId; }
void HistoryHandlers::StringRV_FOTO(SKIVMachine& vm, std::string& result) { result = FetchEvent(vm).photo; }
void HistoryHandlers::StringRV_NAME(SKIVMachine& vm, std::string& result) { result = FetchHistory(vm).name; }
void HistoryHandlers::StringRV_NEXT(SKIVMachine& vm, std::string& result) {
    // The moniker goes to the store as given, without FetchHistory, so stepping through the
    // monikers does not add a history on the way. PREV does likewise.
    result = Histories().GetNextMoniker(FetchHistoryString(vm));
}
void HistoryHandlers::StringRV_PREV(SKIVMachine& vm, std::string& result) {
    result = Histories().GetPreviousMoniker(FetchHistoryString(vm));
}
