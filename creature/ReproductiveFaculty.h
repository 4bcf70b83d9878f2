#pragma once
// Stand-in: lacks fertility, pregnancy, mating and its loci; it answers only
// the body-shape level the creature hands to its body after each update.
#include "creature/Faculty.h"

class ReproductiveFaculty : public Faculty {
public:
    // The chemical whose concentration shapes the body.
    static constexpr int kBodyShapeChemical = 48;

    const char* GetClassName() const override;

    // The concentration of the body-shape chemical in the creature's blood.
    float GetBodyShapeLevel() const;
};
