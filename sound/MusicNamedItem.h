#pragma once
// Base of the named elements of a music script (variables, scopes). Only the
// music manager is stored by the archive; the others keep the persistent
// base's operations as they are.
#include <string>

#include "common/PersistantObject.h"

class MusicNamedItem : public PersistantObject {
public:
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

private:
    std::string m_name;  // empty until a parser sets it
};
