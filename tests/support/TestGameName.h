#pragma once
// The names of the games and shared-memory objects that tests make. Each
// begins with the prefix in OMB_TEST_OBJECT_PREFIX (none when unset), so that
// a run that checks what the tests leave in the machine-wide shared-memory
// namespace looks only at the objects of its own tests.
#include <cstdlib>
#include <string>

inline std::string TestObjectPrefix() {
    const char* given = std::getenv("OMB_TEST_OBJECT_PREFIX");
    std::string prefix;
    // Only characters that every object name takes as they are.
    for (const char* c = given ? given : ""; *c; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_' || *c == '-')
            prefix += *c;
    return prefix;
}

// The name with the prefix in front; a name that has it already is kept.
// The demo's own games are named "Demo-" and a name of their own: the
// prefix follows "Demo-".
inline std::string TestGameName(const std::string& base) {
    const std::string prefix = TestObjectPrefix();
    const std::string demo = "Demo-";
    if (base.rfind(demo, 0) == 0)
        return demo + TestGameName(base.substr(demo.size()));
    return base.rfind(prefix, 0) == 0 ? base : prefix + base;
}
