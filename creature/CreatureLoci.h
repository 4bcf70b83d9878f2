#pragma once
// The creature's own locus floats and the look-up that finds any locus of a
// creature: its faculties are asked first, in their fixed order, then the
// creature's own floats answer organ 1, and every address nobody owns is the
// one dummy float of this creature. The creature agent owns one of these;
// tools and tests use it on its own.
#include <array>

#include "creature/Faculty.h"
#include "creature/LocusProvider.h"

class CreatureLoci {
public:
    static constexpr int kDriveCount = 20;
    static constexpr int kFloatingLocusCount = 32;
    static constexpr int kGaitCount = 16;

    // Creature tissues of organ 1.
    enum Tissue { kSomatic = 0, kCirculatory, kReproductive, kImmune, kSensorimotor, kDrives };

    CreatureLoci();
    CreatureLoci(const CreatureLoci&) = delete;
    CreatureLoci& operator=(const CreatureLoci&) = delete;

    // The provider asked for faculty index (Faculty::Index); null for a
    // faculty the creature does not have.
    void SetFaculty(int index, LocusProvider* provider);

    // Never null: invalid addresses give the dummy float.
    float* GetLocusAddress(int type, int organ, int tissue, int id);
    float* GetDummyLocus() { return &m_dummy; }
    const float& GetDummy() const { return m_dummy; }

    // The floats themselves, for the faculties that read and write them.
    std::array<float, kDriveCount> drives{};
    std::array<float, kFloatingLocusCount> floatingLoci{};
    float constant = 1.0f;
    float airQuality = 0.0f;
    float crowdedness = 0.0f;
    // The body's floats, answered until BindBody names the body's own.
    float muscles = 0.0f;
    float upslope = 0.0f;
    float downslope = 0.0f;
    std::array<float, kGaitCount> gaits{};

    // The floats of the creature's skeleton that are its loci (gaits: 16).
    void BindBody(float* bodyMuscles, float* bodyUpslope, float* bodyDownslope, float* bodyGaits);

private:
    float* ReceptorLocus(int tissue, int id);
    float* EmitterLocus(int tissue, int id);

    std::array<LocusProvider*, Faculty::kCount> m_faculties{};
    float m_dummy = 0.0f;
    float* m_muscles = &muscles;
    float* m_upslope = &upslope;
    float* m_downslope = &downslope;
    float* m_gaits = gaits.data();
};
