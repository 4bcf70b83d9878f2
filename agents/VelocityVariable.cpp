#include "agents/VelocityVariable.h"

#include <cstring>

#include "skiv/SKIVMachine.h"

void VelocityVariable::Get(int type, void* out) const {
    if (type == typeInteger) {
        const int value = RoundFloatToInteger(*m_component);
        std::memcpy(out, &value, sizeof value);
    } else if (type == typeFloat) {
        std::memcpy(out, m_component, sizeof(float));
    } else {
        throw TypeErr("VelocityVariable::Get");
    }
}

void VelocityVariable::Set(int type, const void* value) {
    if (type == typeInteger) {
        int integer;
        std::memcpy(&integer, value, sizeof integer);
        *m_component = static_cast<float>(integer);
    } else if (type == typeFloat) {
        std::memcpy(m_component, value, sizeof(float));
    } else {
        throw TypeErr("VelocityVariable::Set");
    }
    *m_atRest = false;
}
