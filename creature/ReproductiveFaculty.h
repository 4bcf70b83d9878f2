#pragma once
// A creature's fertility (a male's sperm, a female's egg), pregnancy and
// mating. The state lives in six loci of the reproductive tissue so the
// chemistry drives ovulation, receptiveness and the mutation rates and reads
// fertility and pregnancy back. A male mates with the female he attends to;
// when both are fertile and she is receptive she conceives at once: the
// children's genomes are crossed from the parents' and stored in her genome
// store from slot 1, which is all her pregnancy is.
#include "creature/Faculty.h"

class ReproductiveFaculty : public Faculty {
public:
    // The chemical whose concentration shapes the body.
    static constexpr int kBodyShapeChemical = 48;
    // Fertility switches on above the upper level and off below the lower.
    static constexpr float kFertileAbove = 0.627f;
    static constexpr float kInfertileBelow = 0.314f;
    // Loci of the reproductive tissue, by type.
    enum ReceptorLocus { kOvulateReceptor = 0, kReceptiveReceptor, kChanceReceptor, kDegreeReceptor, kReceptorCount };
    enum EmitterLocus {
        kFertileEmitter = 0,
        kPregnantEmitter,
        kOvulateEmitter,
        kReceptiveEmitter,
        kChanceEmitter,
        kDegreeEmitter,
        kEmitterCount
    };
    static constexpr int kReproductiveTissue = 2;
    // A pregnancy is a child's genome in this slot of the mother's store.
    static constexpr int kOffspringSlot = 1;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    void Update() override;
    float* GetLocusAddress(int type, int organ, int tissue, int id) override;

    bool IsPregnant() const;
    bool IsFertile() const { return m_fertile; }
    // Called on the male: mates with his IT when it is a female of his family
    // and genus. His sperm is spent whether or not she conceives.
    void Mate();
    // Called on the female by the father's Mate.
    void AcceptSperm(AgentHandle father, int fatherChance, int fatherDegree);

    // The concentration of the body-shape chemical in the creature's blood.
    float GetBodyShapeLevel() const;

    // The loci, for tests and tools.
    float GetFertileLevel() const { return m_fertileLevel; }
    float GetPregnantLevel() const { return m_pregnantLevel; }

private:
    // How many children a conception makes, from the world's settings.
    static int DrawLitterSize();

    bool m_fertile = false;
    float m_fertileLevel = 0.0f;
    float m_pregnantLevel = 0.0f;
    float m_ovulate = 0.0f;
    float m_receptive = 0.0f;
    float m_chanceOfMutation = 0.5f;
    float m_degreeOfMutation = 0.5f;
};
