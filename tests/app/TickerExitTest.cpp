// A program that hosts the engine without the engine's own main (a tool, a
// test) may leave while a script's ticker thread runs: the ticker is ended
// before the application goes, and the program ends normally rather than
// being aborted for a thread still running.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/App.h"

namespace {

TEST(TickerExitDeathTest, AProgramLeavingWhileTheTickerRunsEndsNormally) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // What "dbg: paws" asks of a stopped ticker: it starts.
            theApp().SetTickerRunning(false);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
