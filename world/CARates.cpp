/*
 * Builds, copies and archives the rates of a cellular-automaton channel, and registers the class
 * so that an object can be made from its class name. The square root of the diffusion travels with
 * the other three rates through copies and archives.
 */
#include "world/CARates.h"

#include <cmath>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

namespace {
PersistantObject* MakeCARates() { return new CARates; }
const int cARatesRegistration = ClassRegistry::Register("CARates", MakeCARates);
}  // namespace

// The root is taken once here: a diffusion of 0.25 gives 0.5. Assigning diffusion later does not
// update it.
CARates::CARates(float gain_, float loss_, float diffusion_)
    : gain(gain_), loss(loss_), diffusion(diffusion_), diffusionRoot(std::sqrt(diffusion_)) {}

CARates& CARates::operator=(const CARates& other) {
    gain = other.gain;
    loss = other.loss;
    diffusion = other.diffusion;
    diffusionRoot = other.diffusionRoot;
    return *this;
}

CARates::~CARates() = default;

bool CARates::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(gain);
    archive.WriteInt32(loss);
    archive.WriteInt32(diffusion);
    archive.WriteInt32(diffusionRoot);
    return true;
}

// Must read in the order Write uses. The root is taken as stored, not worked out again.
bool CARates::Read(OmbrelianArchive& archive) {
    archive.ReadInt32(gain);
    archive.ReadInt32(loss);
    archive.ReadInt32(diffusion);
    archive.ReadInt32(diffusionRoot);
    return true;
}
