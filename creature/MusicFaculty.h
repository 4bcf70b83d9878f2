#pragma once
// What the generated music (and the creature's senses and pick-up rule)
// asks of a creature: how good its mood is, how threatened it is, whether it
// counts for the music at all and whether it is a dreaming baby. It holds no
// state and does nothing on update.
#include "creature/Faculty.h"

class MusicFaculty : public Faculty {
public:
    // The drive that measures threat.
    static constexpr int kThreatDrive = 10;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // About 0 (every bad drive full, the good one empty) to about 1; 0 for
    // a dead creature.
    float GetMood() const;
    // The level of the threat drive.
    float GetThreat() const;
    // True when the game variable "Wulbrask" holds the integer 1, else when
    // the creature's genus is 1.
    bool IsSpeciesSelected() const;
    // Dreaming at life stage 0.
    bool IsDreamingBaby() const;
};
