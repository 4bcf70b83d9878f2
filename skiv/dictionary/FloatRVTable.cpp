// The float value functions. A row's position follows operand tag 7.
// Rows are never reordered: compiled scripts carry their positions.
#include "skiv/dictionary/Dictionary.h"

#include "skiv/SKIVMachine.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "skiv/handlers/MapHandlers.h"

#include <sstream>

namespace {

// The nominal length of a tick, in milliseconds.
int NominalTickMilliseconds() { return 50; }

std::string MakePaceHelp() {
    std::ostringstream text;
    text << "Returns the tick rate satisfaction factor.<br>Factor 1 - ticks are taking the time we would expect "
            "them to, which is "
         << static_cast<float>(NominalTickMilliseconds() * 0.001)
         << " secs.<br>Factor more than 1 - the engine is running too slowly.<br>Factor less than 1 - the "
            "engine is leaving spare processing time.<br>This is averaged over the last "
         << 10
         << " ticks.<p>Agents can look at this to adjust the resources they use according to current spare processing time.  For example, if you have a random snowflake generator in winter, you could increase the chance of generation if PACE is low, and decrease the chance if PACE is high.  When you do this remember that computers will be arbitarily faster in the future, so you should place an extra upper limit on the number of snowflakes to stop them filling the whole screen.<p>Note that PACE only measures the time the engine takes for tick processing, not for handling requests from external applications, or adding Windows events to its internal queue.  Because of this, you should aim for a value which is a bit less than 1.<p>Compare @#RACE@.";
    return text.str();
}

const std::string thePaceHelp = MakePaceHelp();

}  // namespace

const OpSpec FloatRVTable[] = {
    OpSpec("ACCG", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_ACCG), "", "", categoryMotion,
           ""),
    OpSpec("DRIV", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_DRIV), "i", "drive", categoryRudedevav,
           "Returns the value (0.0 to 1.0) of the specified drive."),
    OpSpec("CHEM", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_CHEM), "i", "chemical", categoryRudedevav,
           "Returns concentration (0.0 to 1.0) of chemical (1 to 255) in the target creature's bloodstream."),
    OpSpec("PROP", OpSpecHandlers::FloatRV(&MapHandlers::FloatRV_PROP), "ii", "room_id ca_index", categoryMap,
           ""),
    OpSpec("RNGE", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_RNGE), "", "", categoryAgents,
           ""),
    OpSpec("LOCI", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_LOCI), "iiii", "type organ tissue id", categoryRudedevav,
           ""),
    OpSpec("MOVX", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_MOVX), "", "", categoryInput,
           ""),
    OpSpec("MOVY", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_MOVY), "", "", categoryInput,
           ""),
    OpSpec("DFTX", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_DFTX), "", "", categoryRudedevav,
           ""),
    OpSpec("DFTY", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_DFTY), "", "", categoryRudedevav,
           ""),
    OpSpec("UFTX", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_UFTX), "", "", categoryRudedevav,
           ""),
    OpSpec("UFTY", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_UFTY), "", "", categoryRudedevav,
           ""),
    OpSpec("SIN_", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_SIN_), "f", "theta", categoryVariables,
           "Returns sine of theta. Theta should be in degrees."),
    OpSpec("COS_", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_COS_), "f", "theta", categoryVariables,
           ""),
    OpSpec("TAN_", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_TAN_), "f", "theta", categoryVariables,
           ""),
    OpSpec("ASIN", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_ASIN), "f", "x", categoryVariables,
           "Returns arcsine of x in degrees."),
    OpSpec("ACOS", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_ACOS), "f", "x", categoryVariables,
           ""),
    OpSpec("ATAN", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_ATAN), "f", "x", categoryVariables,
           ""),
    OpSpec("SQRT", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_SQRT), "f", "value", categoryVariables,
           ""),
    OpSpec("RELX", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_RELX), "aa", "first second", categoryMotion,
           "Returns the relative X distance of the centre point of the second agent from the centre point of the first."),
    OpSpec("RELY", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_RELY), "aa", "first second", categoryMotion,
           ""),
    OpSpec("POSX", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSX), "", "", categoryAgents,
           ""),
    OpSpec("POSY", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSY), "", "", categoryAgents,
           ""),
    OpSpec("POSL", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSL), "", "", categoryAgents,
           ""),
    OpSpec("POSR", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSR), "", "", categoryAgents,
           ""),
    OpSpec("POSB", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POSB), "", "", categoryAgents,
           ""),
    OpSpec("POST", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_POST), "", "", categoryAgents,
           ""),
    OpSpec("OBST", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_OBST), "i", "direction", categoryMotion,
           "Returns the distance from the agent to the nearest wall that it might collide with in the given direction. Directions are @#LEFT@, @#RGHT@, @#_UP_@, or @#DOWN@. If the distance to the collsion is greater than @#RNGE@ then a very large number is returned."),
    OpSpec("TORX", OpSpecHandlers::FloatRV(&MapHandlers::FloatRV_TORX), "i", "room_id", categoryMap,
           ""),
    OpSpec("TORY", OpSpecHandlers::FloatRV(&MapHandlers::FloatRV_TORY), "i", "room_id", categoryMap,
           ""),
    OpSpec("PACE", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_PACE), "", "", categoryTime,
           thePaceHelp.c_str()),
    OpSpec("STOF", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_STOF), "s", "value", categoryVariables,
           ""),
    OpSpec("MTHX", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_MTHX), "", "", categoryAgents,
           ""),
    OpSpec("MTHY", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_MTHY), "", "", categoryAgents,
           ""),
    OpSpec("FLTX", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_FLTX), "", "", categoryAgents,
           ""),
    OpSpec("FLTY", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_FLTY), "", "", categoryAgents,
           ""),
    OpSpec("INNF", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_INNF), "", "", categoryFiles,
           ""),
    OpSpec("ORGF", OpSpecHandlers::FloatRV(&CreatureHandlers::FloatRV_ORGF), "ii", "organ_number data", categoryRudedevav,
           "Returns floating point data about the specified organ.  The organ number is from 0 to @#ORGN@ - 1.  The data parameter specifies what information is returned:<p>0 - Clock rate in updates per tick (as locus)<br>1 - Short term life force as a proportion of intial (as locus)<br>2 - Factor to modulate rate of repair (as locus)<br>3 - Injury to apply (as locus)<br>4 - Initial life force, a million is the largest initial value<br>5 - Short term life force, temporary damage<br>6 - Long term life force, permanent damage<br>7 - Long term rate damage during repair<br>8 - Energy cost to run this organ, calculated from the number of receptors, emitters and reactions<br>9 - Damage done to the organ if no energy is available"),
    OpSpec("ITOF", OpSpecHandlers::FloatRV(&GeneralHandlers::FloatRV_ITOF), "i", "number_to_convert", categoryVariables,
           ""),
    OpSpec("DISQ", OpSpecHandlers::FloatRV(&AgentHandlers::FloatRV_DISQ), "a", "other", categoryAgents,
           "Returns the square of the distance between the centre points of the target agent, and the other agent.  It is quicker to compare this square against a squared constant directly, or if you need the actual distance use @#SQRT@."),
};
