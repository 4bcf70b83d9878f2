// Every kept input of the genome fuzz target (seeds and inputs that once
// crashed the reader) is read here by the same harness.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "creature/GenomeTestSupport.h"
#include "fuzz/GenomeFuzzHarness.h"
#include "support/KeptFuzzInputs.h"

TEST(GenomeFuzzInputs, EveryKeptInputIsReadOrRefusedWithoutHarm) {
    genometest::LoadDemoCatalogue();
    const std::map<std::string, std::string> expected = {
        {"genes", ""},
        {"no-end", ""},
        {"cut-header", ""},
        {"old", "Genome::Genome\n\nThe file "},
        {"too-long", "Genome::CopyGene\n\nA gene is too long"},
    };
    ExpectKeptFuzzInputs("genome", expected, genome_fuzz::ReadInput);
}
