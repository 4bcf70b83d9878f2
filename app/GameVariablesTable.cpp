// The game variables that the engine itself reads, documented for script
// authors with their types and defaults; groups are separated by empty rows.
#include <iterator>

#include "skiv/DocumentationTable.h"

namespace {

// After the title and the headings, a variable's row has four cells: name, type, default and
// description, the default being text whatever the type. Cells hold HTML, so angle brackets meant
// to be read are written as entities. Neighbouring string literals join without a gap: a continued
// description needs its space before the closing quote, and a lost comma would merge two cells
// into one. For engine_full_screen_toggle the main window accepts nothing but an Integer equal to
// 1, so 0 is not the only value that disables it.
const DocumentationRow theGameVariables[] = {
    {"Game Variables"},
    {"Variable (for @#GAME@)", "Expected Type", "Default", "Description"},
    {"@engine_debug_keys@", "Integer", "1",
     "This determines if the debug keys are operative. If the value is <b>1</b> then the keys described in the "
     "@#Debug Keys@ table are functional.  For non-numeric keypad keys, you must hold Shift down with the key."},
    {"@engine_full_screen_toggle@", "Integer", "1",
     "Alt+Shift+Enter usually toggles full screen mode.  Set to 0 to disable this."},
    {"@engine_SkeletonUpdateDoubleSpeed@", "Integer", "0",
     "If non-zero, skeleton updates happen each tick. If Zero, they happen every other tick (default)"},
    {"@engine_creature_pickup_status@", "Integer", "0",
     "If zero, right click on a creature is pickup.  If one, right click is holding hands.  If two, hold shift to "
     "pickup, don't hold shift to hold hands.  If three, as two but creature must be a selectable one as according "
     "to the Wulbrask game variable."},
    {"@engine_dumb_rudedevav@", "Integer", "0", "If non-zero, rudedevav do not burble."},
    {"@engine_pointerCanCarryObjectsBetweenMetaRooms@", "Integer", "0",
     "If zero, the pointer drops objects when a metaroom change occurs. If non-zero, then it continues to carry them "
     "allowing objects to be moved between metarooms by the pointer."},
    {"@engine_password@", "String", "&lt;NONE&gt;",
     "If set, this allows the determining of the password for the world. This does not set anything other than the "
     "pswd returned - enabling world-switchers to correctly deal with the passwords."},
    {"@engine_creature_template_size_in_mb@", "Integer", "1",
     "This is the amount of data space allocated to the creature gallery sprite files. If a single life stage image "
     "set exceeds this value - problems will ensue"},
    {"@engine_near_death_track_name@", "String", "&lt;NONE&gt;",
     "This sets the track (and optionally MNG file) for the track which the engine will play when a creature gets "
     "near death within the game."},
    {"@engine_plane_for_lines@", "Integer", "9998",
     "This sets the plane for lines drawn on entity images. This includes Connective agent lines and the debug "
     "cabins"},
    {"@engine_synchronous_learning@", "Integer", "0",
     "By default learning is asynchronous, so the creature learns from all @#STIM@s.  Set to 1 to make the "
     "rudedevav learn only from @#STIM@s caused by the action they are thinking about carried out by the agent "
     "their attention is on."},
    {"@engine_zlib_compression@", "Integer", "6",
     "Saved worlds and other archives are compressed using zlib.  This sets the compression level. The value ranges "
     "between: 0 - No compression, 1 - Best speed, 9 - Best compression."},
    {},
    {"@engine_multiple_birth_first_chance@", "Float", "0.0",
     "This sets the chance (from 0 to 1) that a mate event will result in multiple pregnancies"},
    {"@engine_multiple_birth_subsequent_chance@", "Float", "0.0",
     "This sets the subsequent chance (from 0 to 1) that more than two children are conceived"},
    {"@engine_multiple_birth_maximum@", "Integer", "1", "This sets the maximum number of births allowed by the engine"},
    {"@engine_multiple_birth_identical_chance@", "Float", "0.5",
     "This sets the chance that the children will be genetically identical"},
    {},
    {"@engine_LengthOfDayInMinutes@", "Integer", "0", "This sets the number of minutes in a day. (Game time)"},
    {"@engine_LengthOfSeasonInDays@", "Integer", "0", "This sets the number of days in a season. (Game time)"},
    {"@engine_NumberOfSeasons@", "Integer", "0", "This sets the number of seasons in a year. (Game Time)"},
    {},
    {"@engine_volume@", "Integer", "0", "This sets the normal volume for the game."},
    {"@engine_mute@", "Integer", "0", "This sets whether (non zero) or not (zero) to mute the MIDI player"},
    {"@engine_playAllSoundsAtMaximumLevel@", "Integer", "0",
     "If non-zero, all sounds played by agents are set to full volume and center pan."},
    {"@engine_usemidimusicsystem@", "Integer", "0",
     "If non-zero, this tells the engine to use MIDI music instead of the MUNGED data usually used."},
    {},
    {"@tuk_birthdate@", "String", "&lt;NONE&gt;",
     "If set, the engine uses this to inform the birthday agent when it is the player's birthday."},
    {"@tuk_quittime@", "String", "&lt;NONE&gt;",
     "If set, the engine uses this to inform the countdown clock agent to show its countdown, and also to quit the "
     "game at the specified time."},
    {"@tuk_gamelengthIsPerDay@", "String", "&lt;NONE&gt;",
     "If set, the engine uses this to inform the countdown clock agent when the maximum play time for the day is "
     "up."},
    {"@tuk_useparentmenu@", "Integer", "0",
     "If non-zero, this causes the engine to deal with extra information such as the countdown clock and birthday "
     "agents. These are activated by registry settings."},
    {"@tuk_CountdownClockAgent@", "Agent", "NULL", "If not null, countdown messages are sent to this agent."},
    {"@tuk_BirthdayBannerAgent@", "Agent", "NULL", "If not null, birthday messages are sent to this agent."},
    {},
    {"@engine_distance_before_port_line_warns@", "Float", "600.0",
     "At this distance, port lines will pulse red not blue to indicate that they are nearning their maximum length "
     "before they snap"},
    {"@engine_distance_before_port_line_snaps@", "Float", "800.0", "At this distance, port lines will simply snap."},
};

// Registration is a side effect of initialising this constant, so no function has to be called for
// it. The array is defined above in the same file and is therefore ready before the call, and its
// static storage keeps the rows alive as long as the program runs. The order in which statics of
// different source files are initialised is not fixed by the language, so this table must not
// count on another one being registered first. Names in this namespace are invisible to other
// files; if this one is built into a static library, the linker needs some other reason to include
// it.
[[maybe_unused]] const int theGameVariablesRegistration =
    RegisterDocumentationTable(theGameVariables, static_cast<int>(std::size(theGameVariables)));

}  // namespace

// The six groups hold 12, 4, 3, 4, 6 and 2 variables, 31 in all; with the title, the headings and
// the five empty rows between groups that makes 2 + 31 + 5 = 38. A variable added to an existing
// group raises the number to 39, while a new group of two needs a separator as well and raises it
// to 41. The check runs at compile time and compares the total alone, so a row placed in the wrong
// group passes, and the breakdown in the message has to be updated by hand.
static_assert(std::size(theGameVariables) == 38, "title, headings, 31 variables and 5 group separators");
