#pragma once
// Loads the catalogue texts the file services format their messages from.
#include "common/Catalogue.h"

#include <sstream>

inline void LoadFilesTestCatalogue() {
    std::istringstream texts(
        "TAG \"file_error\"\n"
        "\"open %s\"\n"
        "\"read\"\n"
        "\"cannot open %s: %s\"\n"
        "\"empty %s\"\n"
        "\"cannot create %s: %s\"\n"
        "TAG \"archive_error\"\n"
        "\"a0\"\n\"a1\"\n\"a2\"\n\"a3\"\n\"a4\"\n\"a5\"\n\"a6\"\n\"a7\"\n"
        "\"folder not deleted\"\n");
    theCatalogue().Clear();
    theCatalogue().ReadStream(texts, "files-test.catalogue");
}
