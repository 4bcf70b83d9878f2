#pragma once
// A script variable whose value is one component of an agent's velocity:
// VELX and VELY read and write the agent's own float, and a store wakes the
// agent's physics.
#include "skiv/SKIVVar.h"

class VelocityVariable : public SKIVVar {
public:
    VelocityVariable() = default;
    VelocityVariable(float* component, bool* atRest) : m_component(component), m_atRest(atRest) {}
    VelocityVariable(const VelocityVariable&) = delete;
    VelocityVariable& operator=(const VelocityVariable&) = delete;

    void Bind(float* component, bool* atRest) {
        m_component = component;
        m_atRest = atRest;
    }

    // Integer: the component rounded to nearest (halves to even); float:
    // the component; any other type is a TypeErr.
    void Get(int type, void* out) const override;
    // Integer or float into the component, then the agent is no longer at
    // rest; any other type is a TypeErr and changes nothing.
    void Set(int type, const void* value) override;

private:
    float* m_component = nullptr;
    bool* m_atRest = nullptr;
};
