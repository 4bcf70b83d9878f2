// The float value functions. A row's position follows operand tag 7.
// Rows are never reordered: compiled scripts carry their positions.
#include "skiv/dictionary/Dictionary.h"

#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "skiv/handlers/MapHandlers.h"

#include <sstream>
// Hand-laid table: one row a line, kept as written.
// clang-format off

namespace {

// The nominal length of a tick, in milliseconds.
int NominalTickMilliseconds() { return 50; }

// Builds the help text of the PACE row at run time, because two figures inside it come from number
// expressions and not from the wording: the tick length in seconds and the count of ticks averaged
// over. It takes no input and reads only NominalTickMilliseconds, so each call would give the same
// text. The one call is the initialiser of thePaceHelp, which runs during static initialisation,
// before main. For that reason nothing in here should come to depend on objects of other source
// files, which may not have been constructed yet at that point.
std::string MakePaceHelp() {
    // A fresh stream carries the default number format: up to six significant digits, with
    // trailing zeros dropped. That is what makes the tick length read as 0.05. Setting a fixed
    // format on this stream would turn the same value into 0.050000 in the documentation, and
    // would also apply to any floating-point figure added to the text later.
    std::ostringstream text;
    // Worked through, 50 milliseconds times 0.001 is 0.05, so the sentence ends "which is 0.05
    // secs.", and the integer further down gives "averaged over the last 10 ticks". Only the first
    // figure follows NominalTickMilliseconds; the 10 is a literal of this expression and has to be
    // edited here. Neighbouring string literals are joined with nothing between them, so a piece
    // that breaks in mid-sentence must keep its trailing blank, as after "expect". The br and p
    // tags and the marks around RACE are part of the text, in the same form as in the literal help
    // texts of the rows.
    text << "Returns the tick rate satisfaction factor.<br>Factor 1 - ticks are taking the time we would expect "
            "them to, which is "
         << static_cast<float>(NominalTickMilliseconds() * 0.001)
         << " secs.<br>Factor more than 1 - the engine is running too slowly.<br>Factor less than 1 - the "
            "engine is leaving spare processing time.<br>This is averaged over the last "
         << 10
         << " ticks.<p>Agents can look at this to adjust the resources they use according to current spare processing time.  For example, if you have a random snowflake generator in winter, you could increase the chance of generation if PACE is low, and decrease the chance if PACE is high.  When you do this remember that computers will be arbitarily faster in the future, so you should place an extra upper limit on the number of snowflakes to stop them filling the whole screen.<p>Note that PACE only measures the time the engine takes for tick processing, not for handling requests from external applications, or adding Windows events to its internal queue.  Because of this, you should aim for a value which is a bit less than 1.<p>Compare @#RACE@.";
    // The returned string owns its own copy of the characters, so the end of the local stream does
    // not matter to the caller. The caller does have to keep that string in a named object:
    // calling c_str() directly on the returned temporary inside the PACE row would leave a pointer
    // to freed characters as soon as that row had been initialised.
    return text.str();
}

// Holds the PACE text for as long as the table needs it. Namespace-scope objects of one source
// file that are initialised at run time are constructed in the order of their definitions, so this
// string is complete before the table below calls c_str() on it, and at exit it is destroyed after
// the table. Being const, it is not reassigned, so the pointer handed to the row stays valid in
// between. Moving the string to another source file would lose this order, and the row could then
// read a string not yet constructed.
const std::string thePaceHelp = MakePaceHelp();

}  // namespace

// Each row gives the name, the wrapped handler, one type letter per parameter, the parameter names
// separated by blanks, the category and the help. Letters and names must agree in number and
// order: PROP has "ii" for "room_id ca_index". Here i is an integer, f a float, s a string and a
// an agent. Positions count from 0, so ACCG is 0, PACE 30 and DISQ 39. A new row belongs after
// DISQ, and the bound of 40 in Dictionary.h has to change with it. That header's extern
// declaration also makes this const array visible to RegisterTables.cpp.
const OpSpec FloatRVTable[] = {
    OpSpec("ACCG", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_ACCG), "", "", categoryMotion,
           "Returns the acceleration due to gravity on the target, in pixels per tick squared."),
    OpSpec("DRIV", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_DRIV), "i", "drive", categoryRudedevav,
           "Returns the value (0.0 to 1.0) of the specified drive."),
    OpSpec("CHEM", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_CHEM), "i", "chemical", categoryRudedevav,
           "Returns concentration (0.0 to 1.0) of chemical (1 to 255) in the target creature's bloodstream."),
    OpSpec("PROP", OpSpecHandlers::FloatRV(&MapHandlers::FloatRV_PROP), "ii", "room_id ca_index", categoryMap,
           "Returns the value, 0.0 to 1.0, of one cellular-automaton value, ca_index 0 to 19, in the given room."),
    OpSpec("RNGE", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_RNGE), "", "", categoryAgents,
           "Returns the distance in pixels that the target can see and hear."),
    OpSpec("LOCI", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_LOCI), "iiii", "type organ tissue id", categoryRudedevav,
           "Returns the value of a biochemical locus of the target creature.  type is 0 for a receptor locus and 1 for an emitter locus; see the command @#LOCI@."),
    OpSpec("MOVX", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_MOVX), "", "", categoryInput,
           "Returns the horizontal distance the mouse moved during the last tick, in pixels."),
    OpSpec("MOVY", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_MOVY), "", "", categoryInput,
           "Returns the vertical distance the mouse moved during the last tick, in pixels."),
    OpSpec("DFTX", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_DFTX), "", "", categoryRudedevav,
           "Returns the map x coordinate of the target creature's down foot, the one it stands on."),
    OpSpec("DFTY", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_DFTY), "", "", categoryRudedevav,
           "Returns the map y coordinate of the target creature's down foot, the one it stands on."),
    OpSpec("UFTX", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_UFTX), "", "", categoryRudedevav,
           "Returns the map x coordinate of the target creature's up foot, the one it is lifting."),
    OpSpec("UFTY", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_UFTY), "", "", categoryRudedevav,
           "Returns the map y coordinate of the target creature's up foot, the one it is lifting."),
    OpSpec("SIN_", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_SIN_), "f", "theta", categoryVariables,
           "Returns sine of theta. Theta should be in degrees."),
    OpSpec("COS_", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_COS_), "f", "theta", categoryVariables,
           "Returns cosine of theta.  Theta should be in degrees."),
    OpSpec("TAN_", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_TAN_), "f", "theta", categoryVariables,
           "Returns tangent of theta.  Theta should be in degrees."),
    OpSpec("ASIN", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_ASIN), "f", "x", categoryVariables,
           "Returns arcsine of x in degrees."),
    OpSpec("ACOS", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_ACOS), "f", "x", categoryVariables,
           "Returns arccosine of x in degrees."),
    OpSpec("ATAN", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_ATAN), "f", "x", categoryVariables,
           "Returns arctangent of x in degrees."),
    OpSpec("SQRT", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_SQRT), "f", "value", categoryVariables,
           "Returns the square root of value.  A negative value is a run error."),
    OpSpec("RELX", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_RELX), "aa", "first second", categoryMotion,
           "Returns the relative X distance of the centre point of the second agent from the centre point of the first."),
    OpSpec("RELY", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_RELY), "aa", "first second", categoryMotion,
           "Returns the relative Y distance of the centre point of the second agent from the centre point of the first."),
    OpSpec("POSX", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSX), "", "", categoryAgents,
           "Returns the map x coordinate of the target's centre."),
    OpSpec("POSY", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSY), "", "", categoryAgents,
           "Returns the map y coordinate of the target's centre."),
    OpSpec("POSL", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSL), "", "", categoryAgents,
           "Returns the map x coordinate of the target's left edge."),
    OpSpec("POSR", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSR), "", "", categoryAgents,
           "Returns the map x coordinate of the target's right edge."),
    OpSpec("POSB", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSB), "", "", categoryAgents,
           "Returns the map y coordinate of the target's bottom edge."),
    OpSpec("POST", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POST), "", "", categoryAgents,
           "Returns the map y coordinate of the target's top edge."),
    OpSpec("OBST", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_OBST), "i", "direction", categoryMotion,
           "Returns the distance from the agent to the nearest wall that it might collide with in the given direction. Directions are @#LEFT@, @#RGHT@, @#_UP_@, or @#DOWN@. If the distance to the collsion is greater than @#RNGE@ then a very large number is returned."),
    OpSpec("TORX", OpSpecHandlers::FloatRV(&MapHandlers::FloatRV_TORX), "i", "room_id", categoryMap,
           "Returns the horizontal distance from the target's left edge, its x position, to the centre of the given room.  A negative room id gives 0.0."),
    OpSpec("TORY", OpSpecHandlers::FloatRV(&MapHandlers::FloatRV_TORY), "i", "room_id", categoryMap,
           "Returns the vertical distance from the target's top edge, its y position, to the centre of the given room.  A negative room id gives 0.0."),
    OpSpec("PACE", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_PACE), "", "", categoryTime,
           thePaceHelp.c_str()),
    OpSpec("STOF", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_STOF), "s", "value", categoryVariables,
           "Converts a string to a float.  Text after the number is ignored; a string that does not begin with a number gives 0.0."),
    OpSpec("MTHX", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_MTHX), "", "", categoryAgents,
           "Returns the map x coordinate of the target creature's mouth."),
    OpSpec("MTHY", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_MTHY), "", "", categoryAgents,
           "Returns the map y coordinate of the target creature's mouth."),
    OpSpec("FLTX", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_FLTX), "", "", categoryAgents,
           "Returns the x offset at which the target floats, relative to the screen or to the agent it floats relative to.  See @#FLTO@ and @#FREL@."),
    OpSpec("FLTY", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_FLTY), "", "", categoryAgents,
           "Returns the y offset at which the target floats, relative to the screen or to the agent it floats relative to.  See @#FLTO@ and @#FREL@."),
    OpSpec("INNF", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_INNF), "", "", categoryFiles,
           "Reads the next float from the input stream of the script, or 0.0 if none can be read there.  A script without an input stream gets a run error.  See @#FILE IOPE@."),
    OpSpec("ORGF", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_ORGF), "ii", "organ_number data", categoryRudedevav,
           "Returns floating point data about the specified organ.  The organ number is from 0 to @#ORGN@ - 1.  The data parameter specifies what information is returned:<p>0 - Clock rate in updates per tick (as locus)<br>1 - Short term life force as a proportion of intial (as locus)<br>2 - Factor to modulate rate of repair (as locus)<br>3 - Injury to apply (as locus)<br>4 - Initial life force, a million is the largest initial value<br>5 - Short term life force, temporary damage<br>6 - Long term life force, permanent damage<br>7 - Long term rate damage during repair<br>8 - Energy cost to run this organ, calculated from the number of receptors, emitters and reactions<br>9 - Damage done to the organ if no energy is available"),
    OpSpec("ITOF", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_ITOF), "i", "number_to_convert", categoryVariables,
           "Converts an integer to a float."),
    OpSpec("DISQ", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_DISQ), "a", "other", categoryAgents,
           "Returns the square of the distance between the centre points of the target agent, and the other agent.  It is quicker to compare this square against a squared constant directly, or if you need the actual distance use @#SQRT@."),
};
// clang-format on
