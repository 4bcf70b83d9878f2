#include "creature/MotorFaculty.h"

#include "common/ClassRegistry.h"

namespace {
PersistantObject* MakeMotorFaculty() { return new MotorFaculty; }
const int registration = ClassRegistry::Register("MotorFaculty", MakeMotorFaculty);
}  // namespace

const char* MotorFaculty::GetClassName() const { return "MotorFaculty"; }
