// Every kept input of the installer fuzz target is read here by the same
// harness: each script installed carries the classifier it was read under.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/SkvInstallerFuzzHarness.h"
#include "agentvalues/Classifier.h"
#include "support/KeptFuzzInputs.h"

TEST(SkvInstallerFuzzInputs, EveryKeptInputInstallsUnderItsClassifiers) {
    ExpectKeptFuzzInputs("skv_installer", {{"fails.skv", ""}, {"first.skv", ""}, {"mixed.skv", ""}},
                         skv_installer_fuzz::InstallInput);

    // The harness installs for real: the first file's event script is found
    // under the classifier it was read under.
    std::ifstream in(OMB_FIXTURES_DIR "/fuzz/skv_installer/first.skv", std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(skv_installer_fuzz::InstallInput(reinterpret_cast<const unsigned char*>(first.data()), first.size()), "");
    EXPECT_NE(theApp().GetWorldRef().GetScriptorium().FindScriptExact(Classifier(2, 3, 4, 5)), nullptr);
}
