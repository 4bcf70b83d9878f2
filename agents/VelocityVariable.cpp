/*
 * Gives scripts direct access to a float owned by an agent. No value is held here, so both
 * pointers must be bound before Get or Set and must stay valid as long as the variable is used.
 */
#include "agents/VelocityVariable.h"

#include <cstring>

#include "common/FloatConversion.h"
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
    // Built in a local, so an unsupported type throws before the velocity or the rest flag
    // changes.
    float component = 0.0f;
    if (type == typeInteger) {
        int integer;
        std::memcpy(&integer, value, sizeof integer);
        component = static_cast<float>(integer);
    } else if (type == typeFloat) {
        std::memcpy(&component, value, sizeof(float));
    } else {
        throw TypeErr("VelocityVariable::Set");
    }
    // Held within the coordinate limit, as VELO holds it.
    *m_component = float_conversion::Clamp(component);
    *m_atRest = false;
}
