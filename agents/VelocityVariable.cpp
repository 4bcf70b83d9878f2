#include "agents/VelocityVariable.h"

#include <cstring>

#include "skiv/SKIVMachine.h"

void VelocityVariable::Get(int type, void* out) const {
    if (type == typeInteger) {
        const int value = RoundFloatToInteger(*myComponent);
        std::memcpy(out, &value, sizeof value);
    } else if (type == typeFloat) {
        std::memcpy(out, myComponent, sizeof(float));
    } else {
        throw TypeErr("VelocityVariable::Get");
    }
}

void VelocityVariable::Set(int type, const void* value) {
    if (type == typeInteger) {
        int integer;
        std::memcpy(&integer, value, sizeof integer);
        *myComponent = static_cast<float>(integer);
    } else if (type == typeFloat) {
        std::memcpy(myComponent, value, sizeof(float));
    } else {
        throw TypeErr("VelocityVariable::Set");
    }
    *myAtRest = false;
}
