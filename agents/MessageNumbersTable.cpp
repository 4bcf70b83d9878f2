// The message numbers that an agent handles itself, documented for script
// authors; every other number starts the receiver's script of that number.
#include <iterator>

#include "skiv/DocumentationTable.h"

namespace {

// The first row is the title and the second the column headings; the messages follow in ascending
// order. The numbers are written out as text, so they must be kept in step with the MessageNumber
// enum by hand.
const DocumentationRow theMessageNumbers[] = {
    {"Message Numbers"},
    {"Number", "Name", "Description"},
    {"0", "Activate 1",
     "Calls the @#Activate 1@ script.  If the message is from a creature, and the permissions set with @#BHVR@ "
     "disallow it, then the script is not executed."},
    {"1", "Activate 2", "Calls the @#Activate 2@ script.  The permissions set with @#BHVR@ are checked first."},
    {"2", "Deactivate", "Calls the @#Deactivate@ script.  The permissions set with @#BHVR@ are checked first."},
    {"3", "Hit",
     "Calls the @#Hit@ script.  If the message is from a creature, and the permissions set with @#BHVR@ disallow "
     "it, then the message is not sent."},
    {"4", "Pickup",
     "The agent is picked up by the agent that the message was @#FROM@.  The permissions set with @#BHVR@ are "
     "checked first."},
    {"5", "Drop", "If the agent is being carried, then it is dropped."},
    {"12", "Eat", "Calls the @#Eat@ script.  The permissions set with @#BHVR@ are checked first."},
    {"13", "Hold Hands", "Causes a creature to hold hands with the pointer."},
    {"14", "Stop Holding Hands",
     "Causes a creature to stop holding hands with the pointer.  Since messages take a tick to be procesed, calling "
     "@#NOHH@ is quicker than using this message."},
};

// The table is registered during static initialisation. The constant exists only for that call,
// hence maybe_unused.
[[maybe_unused]] const int theMessageNumbersRegistration =
    RegisterDocumentationTable(theMessageNumbers, static_cast<int>(std::size(theMessageNumbers)));

}  // namespace

// Counts 1 title, 1 heading row and 9 messages, one for each value of MessageNumber. Adding or
// dropping a row stops the build until this total is changed as well.
static_assert(std::size(theMessageNumbers) == 11, "title, headings and 9 messages");
