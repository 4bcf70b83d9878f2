// The agent's ATTR and BHVR bits, documented for script authors next to the
// agent that gives them their meaning.
#include <iterator>

#include "skiv/DocumentationTable.h"

namespace {

// The first row holds the title alone, the second the column headings, and the rest one flag each.
// The numbers are text typed by hand and must agree with AttributeFlag in agents/AttributeFlags.h.
// The compiler checks only how many rows there are, so a changed bit value has to be carried over
// here.
const DocumentationRow theAttributeFlags[] = {
    {"Attribute Flags"},
    {"Number (for @#ATTR@)", "Name", "Description"},
    {"1", "Carryable", "Can be picked up by things other than rudedevav, vehicles and the pointer."},
    {"2", "Mouseable", "Can be picked up by the mouse."},
    {"4", "@Activateable@",
     "Can be activated using the mouse - otherwise @#CLAC@ and @#CLIK@ style events don't get sent when you click "
     "on the agent."},
    {"8", "@Greedy Cabin@", "When set on a vehicle, it will automatically pick up things dropped in its cabin."},
    {"16", "@Invisible@",
     "Rudedevav don't see you - applies to @#ESEE@ and @#STAR@ on rudedevav, as well as internal creature code."},
    {"32", "@Floatable@",
     "Agent floats relative to the screen.  Move it with @#FLTO@.  If you call @#FREL@, the agent will float "
     "relative to another agent instead of the screen."},
    {"64", "Suffer Collisions", "Will collide with room boundaries, according to its @#PERM@."},
    {"128", "Suffer Physics",
     "Agent falls with proper physics, including gravity, air resistance and friction.  Otherwise, it simply moves "
     "with velocity."},
    {"256", "Camera Shy",
     "Agent can't be seen on a remote camera (@#PAT: CMRA@) or photograph (@#SNAP@).  For vehicles, the contents "
     "is shy as well."},
    {"512", "Open Air Cabin",
     "When set on a vehicle, it allows rudedevav to see and activate its passengers.  The default behaviour is that "
     "they can't."},
};

// What rudedevav may do to the agent; each bit gates one message from a
// creature.
const DocumentationRow theCreaturePermissions[] = {
    {"Creature Permissions"},
    {"Number (for @#BHVR@)", "Name", "Description"},
    {"1", "Activate 1", "Creature can activate 1 this agent."},
    {"2", "Activate 2", "Creature can activate 2 this agent."},
    {"4", "Deactivate", "Creature can deactivate this agent."},
    {"8", "Hit", "Creature can hit this agent."},
    {"16", "Eat", "Creature can eat this agent."},
    {"32", "Pick Up", "Creature can pick up this agent."},
};

// Registration happens as a side effect of initialising this constant, whose value is not read
// again. It must stay below the table, since objects in one source file are initialised in the
// order they are defined.
[[maybe_unused]] const int theAttributeFlagsRegistration =
    RegisterDocumentationTable(theAttributeFlags, static_cast<int>(std::size(theAttributeFlags)));
// The table is passed as a pointer and a row count, and having static storage it lasts as long as
// the program.
[[maybe_unused]] const int theCreaturePermissionsRegistration =
    RegisterDocumentationTable(theCreaturePermissions, static_cast<int>(std::size(theCreaturePermissions)));

}  // namespace

// A new flag needs its row above and a higher count here, or the build stops.
static_assert(std::size(theAttributeFlags) == 12, "title, headings and 10 flags");
// The same check for CreaturePermission: two leading rows and six bits make 8.
static_assert(std::size(theCreaturePermissions) == 8, "title, headings and 6 permissions");
