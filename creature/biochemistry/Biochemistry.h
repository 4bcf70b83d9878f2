#pragma once
// The creature's blood chemistry: the concentrations of 256 chemicals and
// the rate at which each decays, the neuroemitters that turn brain activity
// into chemicals, and the organs whose receptors, reactions and emitters
// move chemicals and loci. The brain shares the concentration array.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "creature/Faculty.h"

class CreatureLoci;
class Organ;

class Biochemistry : public Faculty {
public:
    static constexpr int kChemicalCount = 256;
    static constexpr int kMaxNeuroEmitters = 128;
    static constexpr int kMaxOrgans = 128;
    static constexpr int kNeuroEmitterInputs = 3;
    static constexpr int kNeuroEmitterOutputs = 4;
    // Chemicals with a fixed role.
    static constexpr int kEnergyChemical = 35;
    static constexpr int kSpentEnergyChemical = 36;
    static constexpr int kInjuryChemical = 127;

    struct NeuroEmitter {
        struct Output {
            std::int32_t chemical = 0;
            float amount = 0.0f;
        };
        float rate = 0.0f;
        float accumulator = 0.0f;
        std::array<float*, kNeuroEmitterInputs> inputs{};
        std::array<Output, kNeuroEmitterOutputs> outputs{};
    };

    Biochemistry();
    ~Biochemistry() override;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void Update() override;
    void ReadFromGenome(Genome& genome) override;

    // The creature's locus look-up, and its dummy float. The creature's loci
    // are reached through the table given here; without one, through the
    // creature handle, which raises its exception when it names no creature.
    virtual float* GetCreatureLocusAddress(int type, int organ, int tissue, int id);
    float* GetCreatureDummyLocus();
    void SetCreatureLoci(CreatureLoci* loci) { m_loci = loci; }

    float GetChemical(int chemical) const { return m_concentrations[static_cast<size_t>(chemical)]; }
    void SetChemical(int chemical, float value);
    void AddChemical(int chemical, float amount);
    void SubtractChemical(int chemical, float amount);
    float GetDecay(int chemical) const { return m_decay[static_cast<size_t>(chemical)]; }
    // The array the brain reads and writes.
    float* GetChemicalArray() { return m_concentrations.data(); }

    Organ* GetOrgan(int index) const;
    // Injures an organ by 0.1 x amount of its initial life force; an index
    // outside the list stands for one drawn at random. Without organs
    // there is none to injure.
    void InjureOrgan(int index, float amount);
    int GetOrganCount() const { return static_cast<int>(m_organs.size()); }
    int GetNeuroEmitterCount() const { return m_neuroEmitterCount; }
    const NeuroEmitter& GetNeuroEmitter(int index) const { return m_neuroEmitters[static_cast<size_t>(index)]; }

    // The multiplier of a half-life gene byte.
    static float DecayForHalfLifeByte(int byte);
    // What every unset neuroemitter input reads.
    static float* ConstantInput();

private:
    void ReadNeuroEmitters(Genome& genome);
    void ReadHalfLives(Genome& genome);
    void ReadInitialConcentrations(Genome& genome);
    void ReadOrgans(Genome& genome);
    void ExpressOrgan(Organ& organ, Genome& genome);
    void AppendOrgan(std::unique_ptr<Organ> organ);

    CreatureLoci* m_loci = nullptr;
    std::array<float, kChemicalCount> m_decay{};
    std::array<float, kChemicalCount> m_concentrations{};
    std::array<NeuroEmitter, kMaxNeuroEmitters> m_neuroEmitters;
    int m_neuroEmitterCount = 0;
    std::vector<std::unique_ptr<Organ>> m_organs;
};
