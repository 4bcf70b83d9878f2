// Every kept input of the shared-block request fuzz target is served here
// by the same harness, with the size word lying: the reply fits the data
// area and ends in a zero.
#include <gtest/gtest.h>

#include "fuzz/RequestFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(SharedBlockFuzzInputs, EveryKeptInputIsServedInsideTheDataArea) {
    ExpectKeptFuzzInputs(
        "request",
        {{"execute", ""}, {"leading_blank", ""}, {"line_ends", ""}, {"scrp_numbers", ""}, {"scrp_short", ""}},
        request_fuzz::ServeInput);
}
