#pragma once
// The demo catalogue, for the error texts of the genome tests.
#include "common/Catalogue.h"
#include "support/GenomeFixture.h"

namespace genometest {

inline void LoadDemoCatalogue() {
    theCatalogue().Clear();
    theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
}

}  // namespace genometest
