// GAME, GAMN and DELG over the world's game variables.
#include <gtest/gtest.h>

#include "MachineTestSupport.h"
#include "support/TestAppHost.h"
#include "world/World.h"

namespace {

// Runs short scripts against the game variables of a World that SetUp makes anew for each test, so
// no variable carries over between tests.
class MachineGameVariables : public machine_test::ScriptTest {
protected:
    void SetUp() override { host.world = std::make_unique<World>(); }

    TestAppHost host;
};

TEST_F(MachineGameVariables, CreateAddReadWalkAndDelete) {
    // GAMN "" gives the first name and GAMN "a" the next, "b". After the last name, "c", or an
    // unknown one, "zz", it writes nothing. With "b" deleted, "a" leads straight to "c".
    machine_test::RunResult result = machine_test::RunScript(
        "outv game \"b\" setv game \"a\" 3 addv game \"a\" 1 outv game \"a\" sets game \"c\" \"text\" "
        "outs \"|\" outs gamn \"\" outs gamn \"a\" outs gamn \"b\" outs \"|\" outs gamn \"c\" outs gamn \"zz\" "
        "delg \"b\" delg \"missing\" outs gamn \"a\" outs game \"c\"");
    ASSERT_FALSE(result.failed) << result.error;
    // Reading "b" made it (integer 0), so GAMN lists it.
    EXPECT_EQ(result.output, "04|abc|ctext");
}

TEST_F(MachineGameVariables, NoWorldIsARunError) {
    // SetUp has already made a world, so it must be dropped before the script runs.
    host.world.reset();
    machine_test::RunResult result = machine_test::RunScript("outv game \"a\"");
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error, "No world is loaded");
}

}  // namespace
