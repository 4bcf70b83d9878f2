#pragma once
// Base of a creature's nine faculties. The creature makes each faculty,
// hands it its handle, asks it to read its genes at every expression, updates
// it on its update ticks and clears the handle before deleting it. Every
// faculty's archived form begins with the creature reference.
#include "agentvalues/AgentHandle.h"
#include "common/PersistantObject.h"
#include "creature/LocusProvider.h"

class Genome;

class Faculty : public PersistantObject, public LocusProvider {
public:
    // The faculties in the order the creature asks, updates and keeps them.
    enum Index {
        kSensory = 0,
        kBrain,
        kMotor,
        kLinguistic,
        kBiochemistry,
        kReproductive,
        kExpressive,
        kMusic,
        kLife,
        kCount
    };

    Faculty() = default;
    Faculty(const Faculty&) = delete;
    Faculty& operator=(const Faculty&) = delete;

    const char* GetClassName() const override;
    ~Faculty() override;
    bool IsAgent() const override { return false; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    virtual void SetCreature(AgentHandle creature);
    virtual void Update() {}
    virtual void ReadFromGenome(Genome& genome) {}
    virtual void ClearCreature();

    // Owns no locus.
    float* GetLocusAddress(int type, int organ, int tissue, int id) override { return nullptr; }

    const AgentHandle& GetCreatureHandle() const { return m_creature; }

protected:
    AgentHandle m_creature;
};
