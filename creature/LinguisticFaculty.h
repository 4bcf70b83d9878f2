#pragma once
// A creature's language: its vocabulary, what it waits to say and how it
// says it. For now the faculty holds no state: it takes its place among the
// creature's faculties, is updated with them and archives its base part.
#include "creature/Faculty.h"

class LinguisticFaculty : public Faculty {
public:
    LinguisticFaculty() = default;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void Update() override {}
};
