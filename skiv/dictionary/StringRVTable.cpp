// The string value functions. A row's position follows operand tag 5.
// Rows are never reordered: compiled scripts carry their positions.
#include "skiv/dictionary/Dictionary.h"

#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/CompoundHandlers.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "skiv/handlers/HistoryHandlers.h"
#include "skiv/handlers/MapHandlers.h"
#include "skiv/handlers/PortHandlers.h"
#include "skiv/handlers/PrayHandlers.h"
#include "skiv/handlers/SoundHandlers.h"
// Hand-laid table: one row a line, kept as written.
// clang-format off

const OpSpec StringRVTable[] = {
    OpSpec("VTOS", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_VTOS), "d", "value", categoryVariables,
           "Converts a number to a string: an integer as it is, a float with six decimals, so that 2.5 gives 2.500000."),
    OpSpec("SORC", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_SORC), "iiii", "family genus species event", categoryScripts,
           "Returns the source text of the event script of exactly the given classifier and event number, or an empty string if that script has no source text.  If the scriptorium holds no such script, that is a run error."),
    OpSpec("BKGD", OpSpecHandlers::StringRV(&MapHandlers::StringRV_BKGD), "i", "metaroom_id", categoryCamera,
           "Returns the name of the background the given metaroom is showing."),
    OpSpec("READ", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_READ), "si", "catalogue_tag offset", categoryVariables,
           "Returns a string from the catalogue.  This is used for localisation.  offset 0 is the first string after the TAG command in the catalogue file.  See also @#REAN@ and @#WILD@."),
    OpSpec("SUBS", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_SUBS), "sii", "value start count", categoryVariables,
           "Slices up a string, returing the substring starting at position start, with length count.  String indices begin at 1."),
    OpSpec("FACE", OpSpecHandlers::StringRV(&CreatureHandlers::StringRV_FACE), "", "", categoryRudedevav,
           "Returns the name of the sprite file of the target creature's face, for drawing pictures of it.  Compare the integer function @#FACE@."),
    OpSpec("BUTY", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_BUTY), "", "", categoryNoNeedToDocument,
           "X"),
    OpSpec("RMSC", OpSpecHandlers::StringRV(&SoundHandlers::StringRV_RMSC), "ii", "x y", categorySounds,
           "Returns the music track of the room at the given map coordinates: empty if none was set, \"none\" after @#RCLR@.  A point in no room is a run error.  See the command @#RMSC@."),
    OpSpec("MMSC", OpSpecHandlers::StringRV(&SoundHandlers::StringRV_MMSC), "ii", "x y", categorySounds,
           "Returns the music track of the metaroom at the given map coordinates: empty if none was set, \"none\" after @#MCLR@.  A point outside the map is a run error.  See the command @#MMSC@."),
    OpSpec("PTXT", OpSpecHandlers::StringRV(&CompoundHandlers::StringRV_PTXT), "", "", categoryCompounds,
           "Returns the text shown by the target's current text part.  See the command @#PTXT@."),
    OpSpec("DBG#", OpSpecHandlers::StringRV(&DebugHandlers::StringRV_DBGHash), "i", "variable", categoryDebug,
           "Dumps debug information for the virtual machine of target.  Whatever the type of the variable, a string is output.<p>Variable can be:<br> -1 : Whether in INST or not<br> -2 : Whether in LOCK or not<br> -3 : Current TARG of virtual machine<br> -4 : OWNR - should be the same as our outer TARG<br> -5 : FROM - who sent the message which is being run<br> -6 : IT - if a Creature, where their attention was<br> -7 : PART - part number being worked on for compound agents<br> -8 : _P1_ - first parameter of message, if in a message<br> -9 : _P2_ - second parameter of message, if in a mesesage<br> 0 to 99 : Local variables VA00 to VA99"),
    OpSpec("DBGA", OpSpecHandlers::StringRV(&DebugHandlers::StringRV_DBGA), "i", "variable", categoryDebug,
           "Dumps debug information for target.  Whatever the type of the variable, a string is output.<p>Variable can be:<br>0 to 99 : agent variables OV00 to OV99<br>-1 : Counter for timer tick"),
    OpSpec("WILD", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_WILD), "iiisi", "family genus species tag_stub offset", categoryAgents,
           "Searches for a catalogue tag based on the given classifier, and returns the string at the given offset.  See also @#READ@.  As an example, with a tag_stub of \"Agent Help\" and a classifier 3 7 11 it would first look for the tag \"Agent Help 3 7 11\".  If that wasn't present, it would go through the wildcards, eventually trying \"Agent Help 0 0 0\", and throwing an error if even that isn't there."),
    OpSpec("CATX", OpSpecHandlers::StringRV(&CreatureHandlers::StringRV_CATX), "i", "category_id", categoryAgents,
           "Returns the name of the given category.  For example, \"toy\" or \"bad bug\".  The catalogue tag \"Agent Categories\" stores these.  If the id is out of range, CATX returns an empty string."),
    OpSpec("WRLD", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_WRLD), "i", "world_index", categoryWorld,
           "Returns the name of the world specified by world_index which must be in the range 0 to (@#NWLD@-1)."),
    OpSpec("SKIV", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_SKIV), "iimmsiiv", "inline state_trans p1 p2 commands throws catches report", categoryScripts,
           "Compiles the SKIV source text commands and runs it at once, returning what it writes to its output stream; pieces separated by \"endm\" that begin with \"scrp\" and a classifier are installed as event scripts instead, and @#_P1_@ and @#_P2_@ are p1 and p2.  inline non-zero shares @#TARG@, the part and the @#VAxx@ variables with the caller, and state_trans non-zero passes on @#OWNR@ and @#FROM@.  A compile error returns \"###\" with its text in report, and so does a run error when catches is non-zero (otherwise it becomes the caller's run error); other failures return \"***\" with their number in report, or are run errors when throws is non-zero."),
    OpSpec("RATE", OpSpecHandlers::StringRV(&MapHandlers::StringRV_RATE), "ii", "room_type ca_index", categoryMap,
           "Returns the gain, loss and diffusion of a cellular-automaton value in rooms of a type, separated by spaces.  See the command @#RATE@."),
    OpSpec("EMID", OpSpecHandlers::StringRV(&MapHandlers::StringRV_EMID), "", "", categoryMap,
           "Returns the ids of all the metarooms, separated by spaces."),
    OpSpec("ERID", OpSpecHandlers::StringRV(&MapHandlers::StringRV_ERID), "i", "metaroom_id", categoryMap,
           "Returns a string containing all the room ids in the specified metaroom separated by spaces.  Returns all rooms in the world if metaroom_id is -1."),
    OpSpec("RLOC", OpSpecHandlers::StringRV(&MapHandlers::StringRV_RLOC), "i", "room_id", categoryMap,
           "Returns the location of the specified room as a string formated as follows: xLeft xRight yLeftCeiling yRightCeiling yLeftFloor yRightFloor."),
    OpSpec("MLOC", OpSpecHandlers::StringRV(&MapHandlers::StringRV_MLOC), "i", "metaroom_id", categoryMap,
           "Returns the location of the specified metaroom as a string formated as follows: x y width height."),
    OpSpec("BKDS", OpSpecHandlers::StringRV(&MapHandlers::StringRV_BKDS), "i", "metaroom_id", categoryMap,
           "Returns the names of all the backgrounds of the given metaroom, separated by commas."),
    OpSpec("PRAY", OpSpecHandlers::StringRV(&PrayHandlers::StringRV_PRAY), tablePrayStringRVSub, "subcommand", categoryNoNeedToDocument,
           "X"),
    OpSpec("WNAM", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_WNAM), "", "", categoryWorld,
           "Returns the name of the current world."),
    OpSpec("GNAM", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_GNAM), "", "", categoryVariables,
           "Returns the name of the game, as given on the command line."),
    OpSpec("PSWD", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_PSWD), "i", "worldIndex", categoryWorld,
           "Returns the password of the world with the given index, or an empty string if it has none.  See @#WRLD@."),
    OpSpec("GTOS", OpSpecHandlers::StringRV(&CreatureHandlers::StringRV_GTOS), "i", "slot", categoryGenetics,
           "Returns the moniker of the genome in the given gene slot of the target.  Slot 0 of a creature is the genome it expresses."),
    OpSpec("WUID", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_WUID), "", "", categoryWorld,
           "Returns the unique identifier of the current world."),
    OpSpec("HIST", OpSpecHandlers::StringRV(&HistoryHandlers::StringRV_HIST), tableHistStringRVSub, "subcommand", categoryNoNeedToDocument,
           "X"),
    OpSpec("VOIS", OpSpecHandlers::StringRV(&AgentHandlers::StringRV_VOIS), "", "", categorySounds,
           "Returns the name of the voice of the target.  See the command @#VOIS@."),
    OpSpec("RTIF", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_RTIF), "is", "real_time format", categoryTime,
           "Formats a real time, as returned by @#RTIM@, with the given format string, in the manner of the runtime library's strftime: %d is the day of the month, %m the month, %Y the year, %H:%M:%S the time, and so on."),
    OpSpec("PRT:", OpSpecHandlers::StringRV(&PortHandlers::StringRV_PRT), tablePrtStringRVSub, "subcommand", categoryNoNeedToDocument,
           "X"),
    OpSpec("INNL", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_INNL), "", "", categoryFiles,
           "Reads the rest of the current line from the input stream of the script, without its line end.  A script without an input stream gets a run error.  See @#FILE IOPE@."),
    OpSpec("GAMN", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_GAMN), "s", "previous", categoryVariables,
           "Enumerates through game variable names.  Pass in an empty string to find the first one, and then the previous one to find the next.  Empty string is returned at the end."),
    OpSpec("FVWM", OpSpecHandlers::StringRV(&GeneralHandlers::StringRV_FVWM), "s", "name", categoryFiles,
           "Makes a valid file name from the given name by replacing the characters not allowed in file names."),
    OpSpec("HAND", OpSpecHandlers::StringRV(&AgentHandlers::StringRV_HAND), "", "", categoryAgents,
           "Returns the name of the pointer, the hand.  See the command @#HAND@."),
};
// clang-format on
