#pragma once
// A plain application host of the test's own, with the world the test gives
// it, in place of the program's for its life; the one before comes back
// after. Input, settings and the world go with it, so nothing is reset by
// hand.
#include <memory>

#include "common/AppHost.h"
#include "world/World.h"

class TestAppHost : public PlainAppHost {
public:
    TestAppHost() : m_previous(SetAppHost(this)) {}
    // The world goes while this host still answers for it.
    ~TestAppHost() override {
        world.reset();
        SetAppHost(m_previous);
    }

    World* GetWorld() const override { return world.get(); }

    std::unique_ptr<World> world;

private:
    AppHost* m_previous;
};
