// Every kept input of the body attachment fuzz target is read here by the
// same harness: the reader fills the table and writes nothing past it.
#include <gtest/gtest.h>

#include "fuzz/BodyAttachmentsFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(BodyAttachmentsFuzzInputs, EveryKeptInputStaysInsideTheTable) {
    ExpectKeptFuzzInputs("body_attachments", {{"seed", ""}}, body_attachments_fuzz::ReadInput);
}
