// Where the programs find the demo game: OMB_DATA_DIR alone when set, else
// the installed data relative to the program, else the source tree; a
// failed search names every place looked in.
#include <gtest/gtest.h>

#include <string>

#include "common/DataDirectory.h"
#include "support/TempDir.h"

namespace {

// One setup of the three places that may hold the data, with the origin that should win and the
// number of places that should be listed.
struct Case {
    const char* name;
    const char* environment;  // nullptr: unset
    bool installedHasData;
    bool sourceHasData;
    const char* expectedOrigin;  // nullptr: nothing found
    int placesLooked;
};

TEST(DataDirectory, LooksInOrderAndTheVariableIsTheOnlyPlaceWhenSet) {
    const Case cases[] = {
        {"installed first", nullptr, true, true, "installed", 2},
        {"source tree next", nullptr, false, true, "source tree", 2},
        {"nothing", nullptr, false, false, nullptr, 2},
        {"empty variable counts as unset", "", false, true, "source tree", 2},
        {"variable holding the data", "env", true, true, "OMB_DATA_DIR", 1},
        {"variable naming nothing shuts out the rest", "missing", true, true, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        // The "env" data exists in every case, but nothing creates "missing", so that case fails
        // although both other places hold data.
        root.Write("env/demo/Catalogue/a.catalogue", "");
        if (c.installedHasData)
            root.Write("prefix/share/ombrelian/demo/Catalogue/a.catalogue", "");
        if (c.sourceHasData)
            root.Write("source/content/demo/Catalogue/a.catalogue", "");

        DataDirectory::Inputs inputs;
        // Set and empty are passed on separately, so that DataDirectory itself has to treat an
        // empty variable as unset.
        inputs.environmentSet = c.environment != nullptr;
        // An empty name must stay empty: joined to root it would become a path and no longer test
        // the empty variable.
        if (c.environment)
            inputs.environment = *c.environment ? root / c.environment : "";
        // The installed path is taken from the program's folder, so prefix/bin and
        // ../share/ombrelian give prefix/share/ombrelian, with the ".." resolved. The program file
        // itself is never created.
        inputs.programPath = root / "prefix/bin/ombtool";
        inputs.installedPath = "../share/ombrelian";
        inputs.sourceTree = root / "source/content";
        const DataDirectory data(inputs);

        // The size is asserted first because the checks below index into the list.
        ASSERT_EQ(static_cast<int>(data.Places().size()), c.placesLooked);
        if (c.placesLooked == 2) {
            EXPECT_EQ(data.Places()[0].path, root / "prefix/share/ombrelian");
            EXPECT_EQ(data.Places()[1].path, root / "source/content");
        }
        if (c.expectedOrigin) {
            ASSERT_NE(data.Found(), nullptr);
            EXPECT_EQ(data.Found()->origin, c.expectedOrigin);
            EXPECT_EQ(data.DemoGame(), data.Found()->path + "/demo");
            EXPECT_EQ(data.DemoCatalogue(), data.Found()->path + "/demo/Catalogue");
            continue;
        }
        EXPECT_EQ(data.Found(), nullptr);
        // A try block is used instead of EXPECT_THROW because the message has to be read: it must
        // give the path and origin of each place searched.
        try {
            data.DemoGame();
            ADD_FAILURE() << "no error";
        } catch (const DataDirectory::Err& error) {
            const std::string text = error.what();
            for (const DataDirectory::Place& place : data.Places())
                EXPECT_NE(text.find("  " + place.path + " (" + place.origin + "): missing"), std::string::npos) << text;
        }
        EXPECT_THROW(data.DemoCatalogue(), DataDirectory::Err);
    }
}

TEST(DataDirectory, DescribesEachPlaceAndWhetherItHoldsTheData) {
    TempDir root;
    // A demo folder without a Catalogue inside is enough for the place to be reported as found.
    root.Write("source/content/demo/x", "");
    DataDirectory::Inputs inputs;
    inputs.programPath = root / "build/bin/ombtool";
    inputs.installedPath = "../share/ombrelian";
    inputs.sourceTree = root / "source/content";
    EXPECT_EQ(DataDirectory(inputs).Describe(),
              "The demo game's data (a folder \"demo\") is looked for in this order "
              "(OMB_DATA_DIR, when set, names the only place):\n"
              "  " +
                  root / "build/share/ombrelian" +
                  " (installed): missing\n"
                  "  " +
                  root / "source/content" + " (source tree): found\n");

    // The process's own inputs: the variable as the tests set it.
    const DataDirectory::Inputs own = DataDirectory::ProcessInputs();
    // The program path depends on where the tests were built, so it is only checked for being
    // filled in.
    EXPECT_FALSE(own.programPath.empty());
    EXPECT_EQ(own.sourceTree, OMB_SOURCE_DIR "/content");
}

}  // namespace
