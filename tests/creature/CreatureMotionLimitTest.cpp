// A creature without collisions, thrown at extreme speeds: its planted foot
// stops at the coordinate limit and every part stays placed from it, tick
// after tick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CreatureBodyTestSupport.h"
#include "common/FloatConversion.h"
#include "creature/body/BodyPart.h"
#include "world/DefaultMap.h"

using namespace creature_body_test;
using machine_test::RunResult;

namespace {

constexpr float kLimit = static_cast<float>(float_conversion::kCoordinateLimit);

class CreatureMotionLimit : public BodyCommandTest {
protected:
    std::string Output(const std::string& source) {
        const RunResult result = Run(source, creature);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.output;
    }
    // The foot within the limit, the box and every part within the limit
    // and the body's size of it.
    static void ExpectHeld(Creature& made, int tick) {
        const Vector2D foot = made.downFootPosition;
        EXPECT_TRUE(foot.x >= -kLimit && foot.x <= kLimit && foot.y >= -kLimit && foot.y <= kLimit)
            << "tick " << tick << ": " << foot.x << " " << foot.y;
        const float reach = made.width + made.height;
        EXPECT_LE(std::abs(made.position.x), kLimit + reach) << "tick " << tick;
        EXPECT_LE(std::abs(made.position.y), kLimit + reach) << "tick " << tick;
        for (int part = 0; part < Skeleton::kPartCount; ++part) {
            if (BodyPart* limb = made.GetPart(part)) {
                EXPECT_LE(std::abs(static_cast<float>(limb->GetX()) - foot.x), reach) << "part " << part;
                EXPECT_LE(std::abs(static_cast<float>(limb->GetY()) - foot.y), reach) << "part " << part;
            }
        }
    }
};

}  // namespace

TEST_F(CreatureMotionLimit, WithoutCollisionsTheBodyStopsAtTheCoordinateLimit) {
    const std::string huge = "setv va00 1000000000000000000.0 mulv va00 va00 setv va01 va00 mulv va01 va00 ";
    struct Case {
        std::string script;
        float footX, footY;  // where the planted foot stops
        const char* velocity;
    };
    const Case cases[] = {
        {"attr 0 velo -2147483648.0 0.0", -kLimit, 480.0f, "-536870912 0"},
        // va00 is 1e36, va01 infinity.
        {"attr 0 " + huge + "velo va01 -2147483648.0", kLimit, -kLimit, "536870912 -536870912"},
        {"attr 0 setv velx 2147483647 setv vely -2147483648", kLimit, -kLimit, "536870912 -536870912"},
        {"attr 128 " + huge + "accg va00 velo 0.0 0.0", 300.0f, kLimit, nullptr},
        {"attr 0 mvft -2147483648.0 2147483648.0", -kLimit, kLimit, "0 0"},
    };
    BuildDefaultMap(TheWorld().GetMap(), "limit");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Creature& made = Made();
        made.MoveFootTo(300.0f, 480.0f);
        made.WakePhysics();
        Output(c.script);
        for (int tick = 0; tick < 60; ++tick) {
            made.Update();
            ExpectHeld(made, tick);
        }
        EXPECT_EQ(made.downFootPosition.x, c.footX);
        EXPECT_EQ(made.downFootPosition.y, c.footY);
        if (c.velocity)
            EXPECT_EQ(Output("outv velx outs \" \" outv vely"), c.velocity);
        // Out there, collisions are refused with where it stands.
        const RunResult refused = Run("attr 64", creature);
        EXPECT_EQ(refused.error.rfind("The agent cannot be at ", 0), 0u) << refused.error;
        EXPECT_EQ(refused.error.find("e+"), std::string::npos) << refused.error;
        theAgentManager().KillAgent(creature);
    }
}
