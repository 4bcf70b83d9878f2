#pragma once
// A creature: for now the body alone, made from the genome in slot 0 of its
// genome store with a sex and variant, at life stage 0. The faculties, the
// life stages and birth join it as they are built.
#include "creature/body/Skeleton.h"

class Creature : public Skeleton {
public:
    static constexpr int kTypeBits = agentTypeAgent | agentTypeSkeleton | agentTypeCreature;

    // For the archive.
    Creature();
    // The gene agent's slot moves into this creature's slot 0. Sex 0 draws 1
    // or 2, variant 0 draws 1-8. The classifier is (family, genus, sex).
    Creature(int family, int uniqueIdentifier, AgentHandle& geneAgent, int geneSlot, int sex, int variant);

    const char* GetClassName() const override { return "Creature"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // One step of building the body for the life stage from genome slot 0;
    // false when the step failed.
    bool ExpressSkeletonGenes();

    int GetSex() const { return m_sex; }
    int GetVariant() const { return m_variantNumber; }
    int GetLifeStage() const { return m_lifeStage; }

private:
    int m_sex = 1;
    int m_variantNumber = 1;
    int m_lifeStage = 0;
};
