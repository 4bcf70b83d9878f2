#pragma once
// Puts a script host of the test's own (null: the plain host, a program
// without a world) in place of the program's for the guard's life.
#include "skiv/ScriptHost.h"

namespace machine_test {

class HostInPlace {
public:
    explicit HostInPlace(ScriptHost* host) : myPrevious(SetScriptHost(host)) {}
    ~HostInPlace() { SetScriptHost(myPrevious); }
    HostInPlace(const HostInPlace&) = delete;
    HostInPlace& operator=(const HostInPlace&) = delete;

private:
    ScriptHost* myPrevious;
};

}  // namespace machine_test
