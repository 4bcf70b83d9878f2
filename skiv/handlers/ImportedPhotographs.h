#pragma once
// Which photographs an imported creature's file may write, and under which
// names. A photograph is a sprite file of the Images directory, and a name
// finds the world's copy of a file first and the game's own after it: a
// file made under a name already taken would replace the player's picture,
// or stand in front of one of the game's sprites everywhere the world looks
// for it. So only a creature coming back to its own world writes over its
// own photographs (those this world's history of it names already), and
// never over the game's; a name the file brings that is taken here is
// given a fresh one.
#include <string>
#include <vector>

class PrayManager;

namespace imported_photographs {

// Where a photograph's name (without extension) finds a sprite file: in any
// letter case, as ".s16" or ".c16", in the world's copy of Images or in the
// game's Images directory.
enum class Found { Nowhere, InWorld, InGame };
Found Find(const std::string& name);

struct Photograph {
    std::string given;    // the name the file gives: its chunk is given + ".photo"
    std::string written;  // the name written here
    bool writeOver;       // may replace the world's own file of that name
};

// The photographs to write for the names the creature's history names once
// the import is done (photos), of which own are those this world's history
// of the creature named before. reconciled is false for a clone, whose
// histories stay this world's: then every name is this world's own, and
// only a missing file is written. A name this world already names needs no
// chunk (the file may have renamed it); every other name does. Throws
// exported_creature::Exception for too many photographs, a name that names
// no plain file or no fresh name to be found, and PrayException for a
// missing chunk; nothing is written here.
std::vector<Photograph> Plan(const std::vector<std::string>& photos, const std::vector<std::string>& own,
                             bool reconciled, PrayManager& manager);

// The path a photograph is written to: its ".s16" in the world's copy of
// Images (made when missing); "" without one.
std::string PathOf(const std::string& name);

}  // namespace imported_photographs
