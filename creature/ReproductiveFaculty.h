#pragma once
// Stand-in: lacks fertility, conception, mating and its loci; it answers only
// the body-shape level the creature hands to its body after each update, and
// whether the creature carries an offspring's genome.
#include "creature/Faculty.h"

class ReproductiveFaculty : public Faculty {
public:
    // The chemical whose concentration shapes the body.
    static constexpr int kBodyShapeChemical = 48;
    // The genome slot of the offspring a mother carries.
    static constexpr int kOffspringSlot = 1;

    const char* GetClassName() const override;

    // The concentration of the body-shape chemical in the creature's blood.
    float GetBodyShapeLevel() const;

    // Pregnant while genome slot 1 of the creature holds a moniker.
    bool IsPregnant() const;
};
