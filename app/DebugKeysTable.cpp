// The keys that work while the game variable engine_debug_keys is 1,
// documented for script authors; groups are separated by empty rows.
#include <iterator>

#include "skiv/DocumentationTable.h"

namespace {

// The title row comes first, the column headings second, and an empty pair of braces makes a
// separator row. The description of engine_debug_keys refers to this title as @#Debug Keys@, so
// the two spellings must change together.
const DocumentationRow theDebugKeys[] = {
    {"Debug Keys"},
    {"Key", "Action"},
    {"Pause", "Performs a DEBUG pause on the game (no more ticking messages are sent)"},
    {"Space", "Even when debug paused, this causes a tick to execute - allowing single stepping of the world"},
    {},
    {"Insert", "Turns the mapline display on or off"},
    {"Page Up", "Moves to the previous Metaroom"},
    {"Page Down", "Moves to the next Metaroom"},
    {"Home", "Cycles through the resolutions available to the display engine"},
    {"Delete", "Toggles the highlight box around agents which a creature is paying attention to"},
    {"End", "Toggles the skeleton update speed between normal and double speed"},
    {},
    {"Numpad 0", "Sets creature permission highlights to CanActivate1"},
    {"Numpad 1", "Sets creature permission highlights to CanActivate2"},
    {"Numpad 2", "Sets creature permission highlights to CanDeactivate"},
    {"Numpad 3", "Sets creature permission highlights to CanHit"},
    {"Numpad 4", "Sets creature permission highlights to CanEat"},
    {"Numpad 5", "Sets creature permission highlights to CanPickUp"},
    {"Numpad 6", "Turns creature permission highlights off"},
};

// The constant exists for the call that initialises it: the table is registered while the
// program's statics are set up, and the value is not read here. The row count includes title,
// headings and separators.
[[maybe_unused]] const int theDebugKeysRegistration =
    RegisterDocumentationTable(theDebugKeys, static_cast<int>(std::size(theDebugKeys)));

}  // namespace

// Counts 2 + 15 + 2 = 19 rows, so adding or dropping a key stops the build until the number and
// its text agree.
static_assert(std::size(theDebugKeys) == 19, "title, headings, 15 keys and 2 group separators");
