// The category names of the dictionary, indexed by a row's category; the
// documentation groups and orders rows by them.
#include "skiv/dictionary/Dictionary.h"

const char* const CategoryNames[23] = {
    "No Need to Document",
    "Agents",
    "Brain",
    "Camera",
    "Compounds",
    "Rudedevav",
    "Debug",
    "Files",
    "Flow",
    "Genetics",
    "History",
    "Input",
    "Map",
    "Motion",
    "Ports",
    "Resources",
    "Scripts",
    "Sounds",
    "Time",
    "Variables",
    "Vehicles",
    "World",
    "Not Implemented",
};
