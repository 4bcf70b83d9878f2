#pragma once
// Reading the objects that compound agents and their parts own.
#include "common/OmbrelianArchive.h"
#include "common/PersistantObject.h"

// An object reference that must be null or a T owned by no other holder. An
// object of another class refuses the read: the archive's wrong-class error,
// which frees the object when the reference just made it (a reference back to
// an object held elsewhere frees nothing); one owned elsewhere is the
// archive's error for two owners.
template <class T>
bool ReadOwnedObject(OmbrelianArchive& archive, T*& pointer) {
    ReadOwnedObjectPointer(archive, pointer);
    return true;
}
