#include "common/PersistantObject.h"

const char* PersistantObject::GetClassName() const { return "PersistantObject"; }

PersistantObject::~PersistantObject() = default;

bool PersistantObject::IsAgent() const { return false; }

bool PersistantObject::Write(OmbrelianArchive&) const { return true; }

bool PersistantObject::Read(OmbrelianArchive&) { return true; }
