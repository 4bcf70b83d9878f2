#pragma once
// An organ of a creature's biochemistry. It runs on its own clock, pays for
// every clock tick in energy (chemical 35 into chemical 36), and on each
// tick samples its emitters (loci into chemicals), runs its reactions
// (chemicals into chemicals) and evaluates its receptors (chemicals into
// loci). Injury lowers its life force, repair restores it while energy
// lasts, use wears it down; once the long-term life force is 0.5 or less the
// organ never works again. Its clock rate, repair-rate factor, injury and
// life-force proportion, and its reactions' rates, are loci of its own.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "common/PersistantObject.h"
#include "creature/LocusProvider.h"
#include "creature/biochemistry/Receptor.h"

class Biochemistry;
class Genome;

class Organ : public PersistantObject, public LocusProvider {
public:
    static constexpr int kMaxEmitters = 128;
    static constexpr int kMaxReactions = 127;
    static constexpr int kMaxReceptors = 128;
    static constexpr int kMaxReceptorGroups = 255;

    // Values as the organ-inspection commands number them.
    enum FloatValue {
        kClockRate = 0,
        kLifeForceProportion,
        kRepairRateFactor,
        kInjury,
        kInitialLifeForce,
        kShortTermLifeForce,
        kLongTermLifeForce,
        kRepairDamageRate,
        kEnergyCost,
        kNoEnergyDamage,
        kFloatValueCount
    };
    enum IntegerValue { kReceptorCount = 0, kEmitterCount, kReactionCount, kIntegerValueCount };

    struct Emitter {
        // Bits of flags.
        static constexpr std::int32_t kClearLocus = 1;
        static constexpr std::int32_t kDigital = 2;
        static constexpr std::int32_t kInvert = 4;

        std::int32_t organ = 0;
        std::int32_t tissue = 0;
        std::int32_t id = 0;
        std::int32_t chemical = 0;
        float threshold = 0.0f;
        float rate = 1.0f;
        float accumulator = 0.0f;
        float gain = 0.0f;
        std::int32_t flags = 0;
        float* input = nullptr;
    };

    struct Reaction {
        float reactant1Amount = 1.0f;
        std::int32_t reactant1 = 0;
        float reactant2Amount = 1.0f;
        std::int32_t reactant2 = 0;
        float rate = 0.0f;  // a locus: receptors may drive it
        float product1Amount = 1.0f;
        std::int32_t product1 = 0;
        float product2Amount = 1.0f;
        std::int32_t product2 = 0;
        // The fraction converted per tick at cachedRate, worked out again
        // only when the rate changes; NaN (unequal to every rate) until then.
        float cachedRate = std::numeric_limits<float>::quiet_NaN();
        float cachedFraction = 0.0f;
    };

    using ReceptorGroup = std::vector<std::unique_ptr<Receptor>>;

    Organ();
    ~Organ() override;
    Organ(const Organ&) = delete;
    Organ& operator=(const Organ&) = delete;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Sets up an organ from the five values of an organ gene (each byte / 255).
    void Init(float clockRate, float repairDamageRate, float lifeForce, float clockStart, float noEnergyDamageFactor);
    void SetOwner(Biochemistry* owner) { m_owner = owner; }
    Biochemistry* GetOwner() const { return m_owner; }

    // Reads the receptor, reaction and emitter genes that follow the walker's
    // position, up to the next organ gene; then ResolveLoci wires them.
    void ReadFromGenome(Genome& genome);
    void ResolveLoci();

    // False, doing nothing, once the organ no longer works.
    virtual bool Update();
    virtual void Injure(float damage);
    virtual float* GetOwnLocusAddress(int type, int tissue, int id);
    virtual void ComputeEnergyCost();
    virtual bool ConsumeEnergy();
    virtual bool Repair(bool energyAvailable);

    float* GetLocusAddress(int type, int organ, int tissue, int id) override;
    float ScaleByInitialLifeForce(float proportion) const { return proportion * m_initialLifeForce; }

    // The inspection values; -1 for a number outside them.
    float GetFloatValue(int index) const;
    int GetIntegerValue(int index) const;

    int GetReceptorCount() const { return m_receptorCount; }
    int GetEmitterCount() const { return m_emitterCount; }
    int GetReactionCount() const { return m_reactionCount; }
    int GetReceptorGroupCount() const { return static_cast<int>(m_receptorGroups.size()); }
    const ReceptorGroup& GetReceptorGroup(int index) const { return m_receptorGroups[static_cast<size_t>(index)]; }
    const Emitter& GetEmitter(int index) const { return m_emitters[static_cast<size_t>(index)]; }
    const Reaction& GetReaction(int index) const { return m_reactions[static_cast<size_t>(index)]; }
    bool IsEnergyAvailable() const { return m_energyAvailable; }

private:
    void AddReceptor(std::unique_ptr<Receptor> receptor);
    void ReadReceptor(Genome& genome, int reactionIndex);
    void ReadReaction(Genome& genome);
    void ReadEmitter(Genome& genome);
    void SetShortTermLifeForce(float value);
    void Decay();
    bool ProcessEmittersAndReactions();
    bool ProcessEmitters();
    bool ProcessReaction(Reaction& reaction);
    bool ProcessReceptors(bool clockRateOnly);
    float* DummyLocus() const;

    Biochemistry* m_owner = nullptr;
    float m_clockRate = 0.5f;
    float m_clockAccumulator = 0.0f;
    float m_lifeForceProportion = 0.5f;
    float m_repairRateFactor = 0.0f;
    float m_injury = 0.0f;
    float m_initialLifeForce = 500000.0f;
    float m_shortTermLifeForce = 500000.0f;
    float m_longTermLifeForce = 500000.0f;
    float m_repairDamageRate = 10.0f / 255.0f;
    float m_energyCost = 0.0f;
    float m_noEnergyDamage = 500000.0f / 128.0f;
    bool m_energyAvailable = true;
    std::array<Emitter, kMaxEmitters> m_emitters{};
    int m_emitterCount = 0;
    std::array<Reaction, kMaxReactions + 1> m_reactions{};
    int m_reactionCount = 0;
    std::vector<ReceptorGroup> m_receptorGroups;
    int m_receptorCount = 0;
};
