/*
 * Turns a four-part locus address into a pointer to a live float. GetLocusAddress takes the first
 * non-null answer from the faculty slots, and only when none answers does it look at the organ and
 * search the receptor or emitter table by tissue and id. Those tables give null for an id they do
 * not know, which the look-up replaces with the dummy. SetFaculty and BindBody change what later
 * look-ups return, not the pointers already handed out.
 */
#include "creature/CreatureLoci.h"

namespace {
// Sensorimotor ids: receptors address the gaits from 8, emitters from 22.
constexpr int kReceptorGaitBase = 8;
// The two bases reach the same 16 gaits, receptor ids 8-23 and emitter ids 22-37, so receptor 10
// and emitter 24 are both gait 2.
constexpr int kEmitterGaitBase = 22;
// Fixed sensorimotor emitter ids.
constexpr int kConstantId = 0;
constexpr int kCrowdednessId = 5;
constexpr int kAirQualityId = 9;
constexpr int kUpslopeId = 10;
constexpr int kDownslopeId = 11;
constexpr int kMusclesId = 0;

template <class Array>
float* Element(Array& array, int index) {
    return index >= 0 && index < static_cast<int>(array.size()) ? &array[index] : nullptr;
}

float* Gait(float* gaits, int index) {
    return index >= 0 && index < CreatureLoci::kGaitCount ? gaits + index : nullptr;
}
}  // namespace

CreatureLoci::CreatureLoci() = default;

// Keeps the pointers, not the values, so the body's floats must outlive the look-ups.
void CreatureLoci::BindBody(float* bodyMuscles, float* bodyUpslope, float* bodyDownslope, float* bodyGaits) {
    m_muscles = bodyMuscles;
    m_upslope = bodyUpslope;
    m_downslope = bodyDownslope;
    m_gaits = bodyGaits;
}

void CreatureLoci::SetFaculty(int index, LocusProvider* provider) {
    if (index >= 0 && index < Faculty::kCount)
        m_faculties[index] = provider;
}

float* CreatureLoci::GetLocusAddress(int type, int organ, int tissue, int id) {
    for (LocusProvider* faculty : m_faculties) {
        if (!faculty)
            continue;
        if (float* locus = faculty->GetLocusAddress(type, organ, tissue, id))
            return locus;
    }
    if (organ != LocusProvider::kCreatureOrgan)
        return &m_dummy;
    // Any type other than kReceptorLocus is answered as an emitter.
    float* locus = type == LocusProvider::kReceptorLocus ? ReceptorLocus(tissue, id) : EmitterLocus(tissue, id);
    return locus ? locus : &m_dummy;
}

float* CreatureLoci::ReceptorLocus(int tissue, int id) {
    switch (tissue) {
    case kCirculatory: return Element(floatingLoci, id);
    case kSensorimotor: return Gait(m_gaits, id - kReceptorGaitBase);
    case kDrives: return Element(drives, id);
    default: return nullptr;
    }
}

float* CreatureLoci::EmitterLocus(int tissue, int id) {
    switch (tissue) {
    case kSomatic: return id == kMusclesId ? m_muscles : nullptr;
    case kCirculatory: return Element(floatingLoci, id);
    case kDrives: return Element(drives, id);
    case kSensorimotor:
        switch (id) {
        case kConstantId: return &constant;
        case kCrowdednessId: return &crowdedness;
        case kAirQualityId: return &airQuality;
        case kUpslopeId: return m_upslope;
        case kDownslopeId: return m_downslope;
        default: return Gait(m_gaits, id - kEmitterGaitBase);
        }
    default: return nullptr;
    }
}
