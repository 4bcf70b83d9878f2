// The loci that receptor and emitter genes, and the locus commands, can
// name, documented for script and genome authors. Documentation only: the
// creature's locus look-up does not read these.
#include <iterator>

#include "skiv/DocumentationTable.h"

namespace {

// The HTML entity for a non-breaking space. It fills cells that have nothing to say, and the organ
// and tissue cells of rows that continue the heading above them.
#define NBSP "&nbsp;"
// A separator row of one empty cell; rows of no cells repeat the headings.
#define GAP \
    { "" }
// The five columns, shared by both tables. A row further down has to keep this order, since its
// cells are told apart by position alone.
#define HEADINGS \
    { "'Organ'", "Tissue", "Locus ID", "Name", "Description" }
// Four rows that stand for 256 ids. Each neuron has four states, so the id is neuron x 4 + state:
// neuron 1 covers 4 to 7 and neuron 63 covers 252 to 255. BiochemistryGenome.cpp uses the same
// step of four when it names a neuron's first state.
#define BRAIN_ROWS                                                                                \
    {"0 Brain", "Lobe tissue ID defined in genome", "0-3", "Neuron 0 states 0 to 3.", NBSP},      \
        {NBSP, NBSP, "4-7", "Neuron 1 states 0 to 3.", NBSP}, {NBSP, NBSP, "...", "...", NBSP}, { \
        NBSP, NBSP, "252-255", "Neuron 63 states 0 to 3.", NBSP                                   \
    }
// Twenty rows, in which the locus id equals the drive number. The first alone names tissue 5. Both
// tables expand this macro, so a row added here changes both sizes checked at the end. The last
// row has no comma after it; the table supplies it.
#define DRIVE_ROWS                                                                                                    \
    {NBSP, "5 Drives", "0", "Drive 0", NBSP}, {NBSP, NBSP, "1", "Drive 1", NBSP}, {NBSP, NBSP, "2", "Drive 2", NBSP}, \
        {NBSP, NBSP, "3", "Drive 3", NBSP}, {NBSP, NBSP, "4", "Drive 4", NBSP}, {NBSP, NBSP, "5", "Drive 5", NBSP},   \
        {NBSP, NBSP, "6", "Drive 6", NBSP}, {NBSP, NBSP, "7", "Drive 7", NBSP}, {NBSP, NBSP, "8", "Drive 8", NBSP},   \
        {NBSP, NBSP, "9", "Drive 9", NBSP}, {NBSP, NBSP, "10", "Drive 10", NBSP},                                     \
        {NBSP, NBSP, "11", "Drive 11", NBSP}, {NBSP, NBSP, "12", "Drive 12", NBSP},                                   \
        {NBSP, NBSP, "13", "Drive 13", NBSP}, {NBSP, NBSP, "14", "Drive 14", NBSP},                                   \
        {NBSP, NBSP, "15", "Drive 15", NBSP}, {NBSP, NBSP, "16", "Drive 16", NBSP},                                   \
        {NBSP, NBSP, "17", "Drive 17", NBSP}, {NBSP, NBSP, "18", "Drive 18", NBSP}, {                                 \
        NBSP, NBSP, "19", "Drive 19", NBSP                                                                            \
    }

// The loci a receptor can write to. An organ or tissue is named in the first row of its block, and
// the rows below belong to it until the next name. Sensorimotor ids run on from the involuntary
// actions into the gaits, so gait n has id 8 + n: gait 16 is id 24. The die locus listed here,
// organ 1, tissue 3, id 0, is the one that Organ.cpp gives an on-or-off output.
const DocumentationRow theReceptorLocusNumbers[] = {
    {"Receptor Locus Numbers"},
    HEADINGS,
    BRAIN_ROWS,
    GAP,
    {"1 Creature", "0 Somatic", "0", "Age 0", "If on and currently BABY, become CHILD."},
    {NBSP, NBSP, "1", "Age 1", "If on and currently CHILD, become ADOLESCENT."},
    {NBSP, NBSP, "2", "Age 2", "If on and currently ADOLESCENT, become YOUTH."},
    {NBSP, NBSP, "3", "Age 3", "If on and currently YOUTH, become ADULT."},
    {NBSP, NBSP, "4", "Age 4", "If on and currently ADULT, become OLD."},
    {NBSP, NBSP, "5", "Age 5", "If on and currently OLD, become SENILE."},
    {NBSP, NBSP, "6", "Age 6", "If on DIE IMMEDIATELY of old age"},
    GAP,
    {NBSP, "1 Circulatory", "0-31", "Floating", NBSP},
    GAP,
    {NBSP, "2 Reproductive", "0", "Ovulate", "If low, remove any egg/sperm from .Gamete; if high, add one"},
    {NBSP, NBSP, "1", "Receptive", "If >0, female is receptive to incoming sperm & will conceive"},
    {NBSP, NBSP, "2", "Chanceofmutation", NBSP},
    {NBSP, NBSP, "3", "Degreeofmutation", NBSP},
    GAP,
    {NBSP, "3 Immune", "0", "Die", "If on, creature dies (ill health, poison, starvation...)"},
    GAP,
    {NBSP, "4 Sensorimotor", "0", "Involuntary 0", "Trigger flinching."},
    {NBSP, NBSP, "1", "Involuntary 1", "Lay egg."},
    {NBSP, NBSP, "2", "Involuntary 2", "Sneeze."},
    {NBSP, NBSP, "3", "Involuntary 3", "Cough."},
    {NBSP, NBSP, "4", "Involuntary 4", "Shiver."},
    {NBSP, NBSP, "5", "Involuntary 5", "Sleep"},
    {NBSP, NBSP, "6", "Involuntary 6", "Fainting"},
    {NBSP, NBSP, "7", "Involuntary 7", "Drowning"},
    {},
    {NBSP, NBSP, "8", "Gait 0", "Trigger various walking gaits (0=default)."},
    {NBSP, NBSP, "9", "Gait 1", NBSP},
    {NBSP, NBSP, "10", "Gait 2", NBSP},
    {NBSP, NBSP, "11", "Gait 3", NBSP},
    {NBSP, NBSP, "12", "Gait 4", NBSP},
    {NBSP, NBSP, "13", "Gait 5", NBSP},
    {NBSP, NBSP, "14", "Gait 6", NBSP},
    {NBSP, NBSP, "15", "Gait 7", NBSP},
    {NBSP, NBSP, "16", "Gait 8", NBSP},
    {NBSP, NBSP, "17", "Gait 9", NBSP},
    {NBSP, NBSP, "18", "Gait 10", NBSP},
    {NBSP, NBSP, "19", "Gait 11", NBSP},
    {NBSP, NBSP, "20", "Gait 12", NBSP},
    {NBSP, NBSP, "21", "Gait 13", NBSP},
    {NBSP, NBSP, "22", "Gait 14", NBSP},
    {NBSP, NBSP, "23", "Gait 15", NBSP},
    {NBSP, NBSP, "24", "Gait 16", NBSP},
    {},
    DRIVE_ROWS,
    {},
};

// The loci an emitter can read. Organ and tissue numbers agree with the receptor table, but an id
// can mean something else: in the reproductive tissue, Ovulate is 0 and Receptive 1 for receptors,
// against 2 and 3 here. Brain, circulatory and drive ids are the same in both. Deprecated rows
// keep their place in the list, so that the ids around them read without a break.
const DocumentationRow theEmitterLocusNumbers[] = {
    {"Emitter Locus Numbers"},
    HEADINGS,
    BRAIN_ROWS,
    GAP,
    {"1 Creature", NBSP, NBSP, NBSP, NBSP},
    {NBSP, "0 Somatic", NBSP, NBSP, NBSP},
    {NBSP, NBSP, "0", "Muscles", "How much energy has been expended on movement this tick."},
    GAP,
    {NBSP, "1 Circulatory", "0-31", "Floating", NBSP},
    GAP,
    {NBSP, "2 Reproductive", "0", "Fertile", "If male has a sperm or female has an egg available"},
    {NBSP, NBSP, "1", "Pregnant", "If female has both egg and sperm & so is pregnant"},
    {NBSP, NBSP, "2", "Ovulate", "If low, remove any egg/sperm from .Gamete; if high, add one"},
    {NBSP, NBSP, "3", "Receptive", "If >0, female is receptive to incoming sperm & will conceive"},
    {NBSP, NBSP, "4", "Chance of Mutation", NBSP},
    {NBSP, NBSP, "5", "Degree of Mutation", NBSP},
    GAP,
    {NBSP, "3 Immune", "0", "Dead", ">0 if creature is dead (allows post-mortem chemistry)"},
    GAP,
    {NBSP, "4 Sensorimotor", "0", "Constant", "Always 1.0 (for regular emitters)."},
    {NBSP, NBSP, "1", "Asleep", "1.0 if asleep, 0.0 otherwise."},
    {NBSP, NBSP, "2", "Coldness (DEPRECATED)", ""},
    {NBSP, NBSP, "3", "Hotness (DEPRECATED)", ""},
    {NBSP, NBSP, "4", "Lightlevel (DEPRECATED)", ""},
    {NBSP, NBSP, "5", "Crowdedness", "How many and how close others of your kind are"},
    {NBSP, NBSP, "6", "Radiation (DEPRECATED)", ""},
    {NBSP, NBSP, "7", "Timeofday (DEPRECATED)", ""},
    {NBSP, NBSP, "8", "Season (DEPRECATED)", ""},
    {NBSP, NBSP, "9", "Air Quality", "How breathable is the air (0.0 for air, 1.0 for water)."},
    {NBSP, NBSP, "10", "Upslope", "How steep is the slope I'm facing"},
    {NBSP, NBSP, "11", "Downslope", "How steep is the slope I'm facing"},
    {NBSP, NBSP, "12", "Headwind (DEPRECATED)", ""},
    {NBSP, NBSP, "13", "Tailwind (DEPRECATED)", ""},
    {},
    DRIVE_ROWS,
    {},
};

#undef NBSP
#undef GAP
#undef HEADINGS
#undef BRAIN_ROWS
#undef DRIVE_ROWS

// Both tables are built before either registers, the receptors' first.
[[maybe_unused]] const int theReceptorLocusNumbersRegistration =
    RegisterDocumentationTable(theReceptorLocusNumbers, static_cast<int>(std::size(theReceptorLocusNumbers)));
// Variables of one file at namespace scope are initialized in the order they are defined, so
// moving this above the receptors' line would swap the order of registration. The integer exists
// to make the call run during initialization and is not read in this file.
[[maybe_unused]] const int theEmitterLocusNumbersRegistration =
    RegisterDocumentationTable(theEmitterLocusNumbers, static_cast<int>(std::size(theEmitterLocusNumbers)));

}  // namespace

// The 70 rows are 4 for the brain, 20 for the drives and 46 written out, separators included. A
// row added or dropped by mistake stops the build; a deliberate change must update the number and
// the message.
static_assert(std::size(theReceptorLocusNumbers) == 72, "title, headings and 70 rows");
// The 56 rows are 4 for the brain, 20 for the drives and 32 written out, separators included.
static_assert(std::size(theEmitterLocusNumbers) == 58, "title, headings and 56 rows");
