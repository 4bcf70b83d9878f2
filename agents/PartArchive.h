#pragma once
// Reading the objects that compound agents and their parts own.
#include "common/OmbrelianArchive.h"
#include "common/PersistantObject.h"

// An object reference that must be null or a T. An object of another class
// refuses the read: the archive's wrong-class error, which frees the object
// when the reference just made it (a reference back to an object held
// elsewhere frees nothing).
template <class T>
bool ReadOwnedObject(OmbrelianArchive& archive, T*& pointer) {
    PersistantObject* object = nullptr;
    archive.ReadObject(object);
    pointer = dynamic_cast<T*>(object);
    if (object && !pointer)
        archive.ThrowWrongClass(*object, typeid(T).name());
    return true;
}
