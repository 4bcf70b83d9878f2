#pragma once
// What lobes and tracts share: their place in the brain's update order, their
// two rules, and the flags that say how the rules may act.
#include <iosfwd>

#include "common/PersistantObject.h"
#include "creature/brain/SVRule.h"

class BrainComponent : public PersistantObject {
public:
    BrainComponent() = default;
    BrainComponent(const BrainComponent&) = delete;
    BrainComponent& operator=(const BrainComponent&) = delete;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    virtual void DoUpdate() {}
    virtual void Trace() {}
    virtual void Initialise() {}

    // Hands the creature's chemicals to the component and both its rules.
    void SetChemicals(const float* chemicals);

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    int GetUpdateTime() const { return m_updateTime; }
    bool IsInitialised() const { return m_initialised; }

    // Lines 0-15 address the init rule, 16-31 the update rule.
    bool SetSVRuleFloat(int line, float value);

    // Set by the brain that keeps the component, so that no archive can give
    // one component to two brains.
    bool IsOwned() const { return m_owned; }
    void SetOwned() { m_owned = true; }

protected:
    // The two rules as a dump shows them.
    void DumpRules(std::ostream& out) const;

    int m_id = -1;
    int m_updateTime = 0;
    bool m_reinforcement = false;
    bool m_initEveryTick = false;
    bool m_initialised = false;
    SVRule m_initRule;
    SVRule m_updateRule;
    const float* m_chemicals = nullptr;

private:
    bool m_owned = false;
};
