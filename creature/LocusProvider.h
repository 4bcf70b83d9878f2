#pragma once
// A locus is a float of a creature named by four numbers: type (0 written
// by receptors, 1 read by emitters), organ (0 brain, 1 creature, 2 the organ
// itself, 3 a reaction of that organ), tissue and id. Whatever owns such
// floats answers for them through this one operation.
class LocusProvider {
public:
    // Locus types as genes give them; scripts may pass others.
    static constexpr int kReceptorLocus = 0;
    static constexpr int kEmitterLocus = 1;
    // Organ numbers of a locus.
    static constexpr int kBrainOrgan = 0;
    static constexpr int kCreatureOrgan = 1;
    static constexpr int kOwnOrgan = 2;
    static constexpr int kReactionOrgan = 3;

    virtual ~LocusProvider() = default;

    // The address of the locus, or null when this provider does not own it.
    virtual float* GetLocusAddress(int type, int organ, int tissue, int id) = 0;
};
