#pragma once
// Stand-in: lacks the facial expressions drawn from the drives; it does
// nothing on update and reads no genes.
#include "creature/Faculty.h"

class ExpressiveFaculty : public Faculty {
public:
    const char* GetClassName() const override;
};
