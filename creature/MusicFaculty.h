#pragma once
// Stand-in: lacks the mood and threat the music follows; it answers only
// whether the creature's species is the selected one, which decides how the
// pointer picks creatures up.
#include "creature/Faculty.h"

class MusicFaculty : public Faculty {
public:
    const char* GetClassName() const override;

    // True when the game variable "Wulbrask" holds the integer 1, else when
    // the creature's genus is 1.
    bool IsSpeciesSelected() const;
};
