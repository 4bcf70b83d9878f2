#include "creature/LinguisticFaculty.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

namespace {

PersistantObject* MakeLinguisticFaculty() { return new LinguisticFaculty; }
const int registration = ClassRegistry::Register("LinguisticFaculty", MakeLinguisticFaculty);

}  // namespace

const char* LinguisticFaculty::GetClassName() const { return "LinguisticFaculty"; }

bool LinguisticFaculty::Write(OmbrelianArchive& archive) const { return Faculty::Write(archive); }

bool LinguisticFaculty::Read(OmbrelianArchive& archive) { return Faculty::Read(archive); }
