#pragma once
// How one cellular-automaton channel behaves in one room type.
#include "common/PersistantObject.h"

class CARates : public PersistantObject {
public:
    CARates() = default;
    // Keeps the square root of the diffusion beside it, as the step uses it.
    CARates(float gain, float loss, float diffusion);
    CARates(const CARates& other) { *this = other; }
    CARates& operator=(const CARates& other);
    ~CARates() override;

    const char* GetClassName() const override { return "CARates"; }
    bool Write(OmbrelianArchive& archive) const override;
    // Accepts every archive version.
    bool Read(OmbrelianArchive& archive) override;

    float gain = 0.0f;
    float loss = 0.0f;
    float diffusion = 0.0f;
    float diffusionRoot = 0.0f;
};
