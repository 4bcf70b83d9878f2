// Every kept input of the registry store fuzz target is read and rewritten
// here by the same harness: values written into a hand-edited store read
// back unchanged.
#include <gtest/gtest.h>

#include "fuzz/RegistryStoreFuzzHarness.h"
#include "support/KeptFuzzInputs.h"
#include "support/TempDir.h"

TEST(RegistryStoreFuzzInputs, ValuesWrittenIntoEveryKeptStoreReadBack) {
    TempDir tmp;
    const std::string path = tmp / "user.reg";
    ExpectKeptFuzzInputs("registry_store", {{"odd.reg", ""}, {"values.reg", ""}},
                         [&path](const unsigned char* data, std::size_t size) {
                             return registry_store_fuzz::ReadInput(path, data, size);
                         });
}
