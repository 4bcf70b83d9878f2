/*
 * Gives archived classes their defaults: no data to write or read, not an agent, and a destructor
 * that tells the archive.
 */
#include "common/PersistantObject.h"

#include "common/OmbrelianArchive.h"

const char* PersistantObject::GetClassName() const { return "PersistantObject"; }

PersistantObject::~PersistantObject() { OmbrelianArchive::ObjectDestroyed(this); }

bool PersistantObject::IsAgent() const { return false; }

bool PersistantObject::Write(OmbrelianArchive&) const { return true; }

bool PersistantObject::Read(OmbrelianArchive&) { return true; }
