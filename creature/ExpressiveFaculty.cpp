#include "creature/ExpressiveFaculty.h"

#include "common/ClassRegistry.h"

namespace {
PersistantObject* MakeExpressiveFaculty() { return new ExpressiveFaculty; }
const int registration = ClassRegistry::Register("ExpressiveFaculty", MakeExpressiveFaculty);
}  // namespace

const char* ExpressiveFaculty::GetClassName() const { return "ExpressiveFaculty"; }
