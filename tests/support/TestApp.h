#pragma once
// An application object of the test's own (not the program's) in place of
// the host for its life, for the tests of what the application itself does
// with a world, as switching worlds; the host before comes back after. Its
// world, resource manager, input queue and settings go with it.
#include "app/App.h"
#include "common/AppHost.h"

class TestApp {
    // Put back last: the application ends its world while it is still the
    // host, and then steps aside for the plain one.
    struct PreviousHost {
        AppHost* host = nullptr;
        ~PreviousHost() { SetAppHost(host); }
    };
    PreviousHost m_previous;

public:
    TestApp() { m_previous.host = SetAppHost(&app); }

    App app;
};
