// The numbered event scripts that the engine runs or reserves, documented for
// script authors; the dictionary takes its event names from the Name column.
#include <iterator>

#include "skiv/DocumentationTable.h"

namespace {

// Fills the Description cell of the row numbered 16, the first of the group whose names end in "on
// Agents". It speaks for the whole group, since the rows after it carry only a short phrase each,
// such as "Eat it." for 28. The adjacent literals are joined by the compiler into one string with
// no line breaks, so each piece has to end with its own space or the words on either side run
// together. The inner quotation marks are escaped because they belong to the text.
const char theAgentActions[] =
    "Scripts 16 to 30 run on a creature that decides to act while its attention is on an ordinary agent rather "
    "than a creature; the script carries that action out.  Quiescent means to stand and watch it.  The catalogue "
    "entry \"Action Script To Neuron Mappings\" maps the brain to these scripts, while which of them need an object "
    "to act on is fixed in the engine.";

// The counterpart of the text above for the group that starts at 32, and it stands in that row's
// Description cell. The two groups run in parallel sixteen apart: 16 and 32 are both Quiescent, 28
// and 44 both Eat, 29 and 45 both Hit. A change to what one text says about the catalogue entry or
// about which scripts need an object therefore usually belongs in the other as well. The meanings
// are not always the same, though: 33 and 34 are mating scripts, where 17 and 18 activate the
// object.
const char theCreatureActions[] =
    "Scripts 32 to 47 run on a creature that decides to act while its attention is on another creature; the "
    "script carries that action out.  Quiescent means to stand and twiddle its thumbs.  The catalogue entry "
    "\"Action Script To Neuron Mappings\" maps the brain to these scripts, while which of them need an object to "
    "act on is fixed in the engine.";

// The shape of a row tells its part: one cell is the title, three cells are the headings or a
// script, and an empty row separates two groups. A script's place in the array is not its number.
// The title and headings take places 0 and 1, so script 4 is at place 6; 8, 10, 11 and 15 have no
// row and a separator comes in between, so script 16 is at place 15. Look a script up by its
// Number cell, which is text. Rows stand in ascending order of number, and a Name is read by the
// dictionary, so rewording one changes more than the documentation.
const DocumentationRow theScriptNumbers[] = {
    {"Script Numbers"},
    {"Number", "Name", "Description"},
    {"0", "@Deactivate@", "Called when the agent receives a deactivate message."},
    {"1", "@Activate 1@", "Called when the agent receives an activate 1 message."},
    {"2", "@Activate 2@", "Called when the agent receives an activate 2 message."},
    {"3", "@Hit@", "Called when the agent receives a hit message."},
    {"4", "Pickup", "Called when the agent has been picked up by something other than a vehicle."},
    {"5", "Drop", "Called when the agent has been dropped by something other than a vehicle."},
    {"6", "Collision",
     "Called when the agent collides with an obstacle.  @#_P1_@ and @#_P2_@ are the x and y components of the "
     "collision velocity."},
    {"7", "Bump", "Called when a creature walks into a wall."},
    {"9", "@Timer@", "Called at a regular time interval, as set by @#TICK@."},
    {"12", "@Eat@", "Called when the agent receives an eat message."},
    {"13", "Start Hold Hands", "Called when a creature starts holding hands with the pointer."},
    {"14", "Stop Hold Hands", "Called when a creature stops holding hands with the pointer."},
    {},
    {"16", "Quiescent on Agents", theAgentActions},
    {"17", "Activate 1 on Agents", "Activate 1 it."},
    {"18", "Activate 2 on Agents", "Activate 2 it."},
    {"19", "Deactivate on Agents", "Deactivate it."},
    {"20", "Approach on Agents", "Go up and look at it."},
    {"21", "Retreat on Agents", "Walk or run away from it."},
    {"22", "Pickup on Agents", "Pick it up."},
    {"23", "Drop on Agents", "Drop anything you're carrying."},
    {"24", "Need on Agents", "Say what's bothering you."},
    {"25", "Rest on Agents", "Becoming sleepy."},
    {"26", "West on Agents", "Walk idly to west."},
    {"27", "East on Agents", "Walk idly to east."},
    {"28", "Eat on Agents", "Eat it."},
    {"29", "Hit on Agents", "Hit it."},
    {"30", "Undefined on Agents", "For future expansion."},
    {"31", "Undefined on Agents", "For future expansion."},
    {},
    {"32", "Quiescent on Rudedevav", theCreatureActions},
    {"33", "Activate 1 on Rudedevav", "Mating script."},
    {"34", "Activate 2 on Rudedevav", "Mating script."},
    {"35", "Deactivate on Rudedevav", "Deactivate it."},
    {"36", "Approach on Rudedevav", "Go up and look at it."},
    {"37", "Retreat on Rudedevav", "Walk or run away from it."},
    {"38", "Pickup on Rudedevav", "Pick it up."},
    {"39", "Drop on Rudedevav", "Drop anything you're carrying."},
    {"40", "Need on Rudedevav", "Say what's bothering you."},
    {"41", "Rest on Rudedevav", "Rest or sleep."},
    {"42", "West on Rudedevav", "Walk idly to west."},
    {"43", "East on Rudedevav", "Walk idly to east."},
    {"44", "Eat on Rudedevav", "Eat it."},
    {"45", "Hit on Rudedevav", "Hit it."},
    {"46", "Undefined on Rudedevav", "For future expansion."},
    {"47", "Undefined on Rudedevav", "For future expansion."},
    {},
    {"64", "Flinch", "Involuntary action called when the creature flinches."},
    {"65", "Lay Egg", "Involuntary action called when the creature lays an egg."},
    {"66", "Sneeze", "Involuntary action called when the creature sneezes."},
    {"67", "Cough", "Involuntary action called when the creature coughs."},
    {"68", "Shiver", "Involuntary action called when the creature shivers."},
    {"69", "Sleep", "Involuntary action called when the creature sleeps."},
    {"70", "Fainting", "Involuntary action called when the creature faints."},
    {"71", "Unassigned", "Involuntary action for future expansion."},
    {"72", "@Die@", "Special involuntary action called when a creature dies.  Any death animations go here."},
    {},
    {"73", "@Raw Key Down@", "Called when a key is pressed and @#IMSK@ is set.  The key code is sent in @#_P1_@."},
    {"74", "@Raw Key Up@", "Called when a key is released and @#IMSK@ is set.  The key code is sent in @#_P1_@."},
    {"75", "@Raw Mouse Move@",
     "Called when the mouse moves and @#IMSK@ is set.  The new x and y position is sent in @#_P1_@ and @#_P2_@"},
    {"76", "@Raw Mouse Down@",
     "Called when a mouse button is pressed and @#IMSK@ is set.  The button is sent in @#_P1_@ - 1 left, 2 right, "
     "4 middle."},
    {"77", "@Raw Mouse Up@",
     "Called when a mouse button is released and @#IMSK@ is set.  The button is sent in @#_P1_@ - 1 left, 2 right, "
     "4 middle."},
    {"78", "@Raw Mouse Wheel@",
     "Called when the mouse wheel is moved and @#IMSK@ is set.  The delta value is sent in @#_P1_@ -  120 units per "
     "'click'."},
    {"79", "@Raw Translated Char@",
     "Called when a character is typed and @#IMSK@ is set.  The character code, after keyboard translation, is sent "
     "in @#_P1_@."},
    {},
    {"92", "UI Mouse Down", "Called when the mouse clicks on an agent."},
    {},
    {"101", "Pointer Activate 1",
     "Called on the pointer when an agent is activated 1.  The script has the same classifier as the agent being "
     "activated."},
    {"102", "Pointer Activate 2",
     "Called on the pointer when an agent is activated 2.  The script has the same classifier as the agent being "
     "activated."},
    {"103", "Pointer Deactivate",
     "Called on the pointer when an agent is deactivated.  The script has the same classifier as the agent being "
     "deactivated."},
    {"104", "Pointer Pickup",
     "Called on the pointer when it picks an agent up.  The script has the same classifier as the agent being "
     "picked up."},
    {"105", "Pointer Drop",
     "Called on the pointer when it drops an agent.  The script has the same classifier as the agent being "
     "dropped."},
    {"110", "Pointer Port Select", "Called on the pointer when the user picks a port to start a connection from."},
    {"111", "Pointer Port Connect", "Called on the pointer when the user connects two ports."},
    {"112", "Pointer Port Disconnect", "Called on the pointer when the user breaks a port's connections."},
    {"113", "Pointer Port Cancel", "Called on the pointer when the user abandons a connection in progress."},
    {"114", "Pointer Port Error", "Called on the pointer when a connection the user asks for cannot be made."},
    {"116", "Pointer Clicked Background", "Called when the pointer is clicked but there aren't any agents under it."},
    {"117", "Pointer Action Dispatch",
     "Called on the pointer to tell it what action clicking would take on the creature under it. @#_P1_@ says what "
     "will happen: 0 means no action or not above a creature, 1 means deactivate (slap), 2 means activate 1 "
     "(tickle)."},
    {"118", "Connection Break",
     "Called on an agent when any of its ports are broken as a result of exceeding the maximum connection distance."},
    {},
    {"120", "Selected Creature Changed",
     "Called on all agents with this script when the selected creature is changed by @#QUIB@.  @#_P1_@ is the new "
     "creature, @#_P2_@ is the previously selected creature."},
    {"121", "Vehicle Pickup", "Called when an agent has been picked up by a vehicle."},
    {"122", "Vehicle Drop", "Called when an agent has been dropped by a vehicle."},
    {"123", "Window Resized", "Called on all agents with this script whenever the main view is resized."},
    {"124", "Got Carried Agent", "Tells an agent that they have just picked something up."},
    {"125", "Lost Carried Agent", "Tells an agent that they have just dropped something."},
    {"126", "Make Speech Bubble",
     "Called when a creature speaks, so scripts can display a speech bubble.  Every agent which has this script is "
     "called.  @#_P1_@ is the text being spoken, @#_P2_@ is the creature who is speaking."},
    {"127", "@Life Event@",
     "Called whenever there is a new life event, whether an event build into the engine, or a custom event sent "
     "with @#HIST EVNT@.  @#_P1_@ is the moniker that the event happened to, @#_P2_@ is the event number as an "
     "index into the events for that moniker."},
    {"128", "World Loaded", "Called when the world had just been loaded, whether from bootstrap or from a saved file."},
    {"200", "Mate",
     "Reserved for use in the mating scripts, but not directly used by the engine.  Tells a male to mate."},
    {"255", "Agent Exception",
     "This script specifies the behaviour when an agent tries to do something to an invalid agent.  For example, if "
     "you try and access an @#OVxx@ with a @#NULL@ target.  If this script isn't present for @#OWNR@, you get a run "
     "time error.  If it is present, that script is called and you can reset variables as necessary."},
};

// The call runs as this constant is initialised, with no explicit call from elsewhere, and the int
// exists only to give it a place to run; the attribute stops the warning about a variable nobody
// reads. The table is defined above it in the same file, so its rows are ready by then. The order
// against such constants in other source files is not fixed by the language, so nothing here may
// count on another table being registered first. The row count goes along because an array passed
// as a pointer loses its length; the cast turns the size_t into an int.
[[maybe_unused]] const int theScriptNumbersRegistration =
    RegisterDocumentationTable(theScriptNumbers, static_cast<int>(std::size(theScriptNumbers)));

}  // namespace

// Stops the build when a row is added or dropped without this line being brought up to date. The
// eight groups hold 12, 16, 16, 9, 7, 1, 13 and 11 scripts, 85 together; seven empty rows lie
// between them, and the title and headings make 94. A new script raises both the total and the 85
// in the message, and a new group also raises the count of separators. Only the number of rows is
// checked: a repeated script number, two rows out of order or a changed name passes unnoticed.
static_assert(std::size(theScriptNumbers) == 94, "title, headings, 85 scripts and 7 group separators");
