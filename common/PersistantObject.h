#pragma once
// Base of every class that the archive stores as an object. The five virtual
// operations keep this order: class name, destructor, is-agent test, Write,
// Read. Derived classes add theirs after these.
class OmbrelianArchive;

class PersistantObject {
public:
    PersistantObject() = default;

    // The name the class is registered under in the ClassRegistry.
    virtual const char* GetClassName() const;
    virtual ~PersistantObject();
    // True for every agent class; the archive's clone modes depend on it.
    virtual bool IsAgent() const;
    // Writes the object's own data. The archive ignores the answer.
    virtual bool Write(OmbrelianArchive& archive) const;
    // Reads exactly what Write wrote, into a freshly made object; by
    // convention answers false, reading nothing, for archive versions below 3.
    virtual bool Read(OmbrelianArchive& archive);
};
