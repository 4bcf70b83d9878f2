#pragma once
// A receptor turns the concentration of one chemical into a contribution to
// a locus: its organ evaluates the receptors that share a locus together and
// writes their combined output there.
#include <cstdint>

#include "common/PersistantObject.h"

class Receptor : public PersistantObject {
public:
    // Bits of flags.
    static constexpr std::int32_t kInverted = 1;
    static constexpr std::int32_t kDigital = 2;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    bool IsInverted() const { return (flags & kInverted) != 0; }
    bool IsDigital() const { return (flags & kDigital) != 0; }
    // The same locus as another receptor's: they share a group.
    bool SharesLocus(const Receptor& other) const {
        return organ == other.organ && tissue == other.tissue && id == other.id;
    }

    std::int32_t organ = 0;
    std::int32_t tissue = 0;
    std::int32_t id = 0;
    std::int32_t chemical = 0;
    float threshold = 0.0f;
    float nominal = 0.0f;
    float gain = 0.0f;
    std::int32_t flags = 0;
    float* output = nullptr;
    bool isClockRateReceptor = false;
    // Set once an organ holds the receptor, so that no archive can hand one
    // receptor to two organs.
    bool heldByOrgan = false;
};
