#pragma once
// Reads one untrusted input as one of the two archive chunks of an exported
// creature file, as creature import reads them. Shared by the fuzz target and
// the test that reads every kept input.
//
// Input: byte 0 chooses the form. Bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here. Bit 1 clear: a history list, read whole, its photographs listed;
// set: a creature chunk, read as a copy and checked against the monikers
// its genome slots name (so that a creature that reads is accepted and let
// go of again).
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "agents/Agent.h"
#include "common/Catalogue.h"
#include "creature/ExportedCreatureFile.h"
#include "creature/GenomeStore.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "fuzz/MachineArchiveFuzzHarness.h"
#include "fuzz/SkeletonArchiveFuzzHarness.h"

namespace exported_creature_fuzz {

namespace ec = exported_creature;

// The catalogue entries that reading a creature's brain takes, unless the
// catalogue has its own.
inline void Prepare() {
    skeleton_archive_fuzz::Prepare();
    if (!theCatalogue().TagPresent("Brain Parameters")) {
        std::istringstream texts(
            "TAG \"Brain Parameters\"\n\"3\"\n\"4\"\n"
            "TAG \"Migration Parameters\"\n\"4\"\n\"0\"\n");
        theCatalogue().ReadStream(texts, "exported-creature-fuzz.catalogue");
    }
}

inline std::string TextOf(const BasicException& error) {
    const std::string text = error.what();
    return text.empty() ? std::string("refused") : text;
}

inline std::string ReadHistoryList(const std::string& bytes) {
    try {
        ec::HistoryListReader reader(bytes.data(), bytes.size());
        reader.ReadAll();
        for (const CreatureHistory& history : reader.GetHistories())
            for (const std::string& photo : ec::PhotographsOf(history))
                ec::NamesPlainFile(photo);
    } catch (const BasicException& error) {
        return TextOf(error);
    }
    return std::string();
}

inline std::string ReadCreature(const std::string& bytes) {
    const std::set<PersistantObject*> before = machine_archive_fuzz::Live();
    std::string refusal;
    try {
        AgentHandle made = ec::ReadCreatureChunk(bytes.data(), bytes.size());
        std::vector<std::string> carried;
        if (made.IsValid()) {
            const GenomeStore& genomes = made.GetAgent().GetGenomeStore();
            for (int slot = 0; slot < genomes.GetSlotCount(); ++slot)
                if (!genomes.GetMoniker(slot).empty())
                    carried.push_back(genomes.GetMoniker(slot));
        }
        ec::CheckCarriedGenomes(made, carried, true);
        // Accepted: let go of it as a refused one is, its slots untouched.
        made.GetAgent().GetGenomeStore() = GenomeStore();
        made.GetAgent().DiscardUnread();
    } catch (const BasicException& error) {
        refusal = TextOf(error);
    }
    machine_archive_fuzz::FreeMadeSince(before);
    return refusal;
}

// Answers the exception text of a refused input ("" when it was read).
inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    Prepare();
    if (size == 0)
        return std::string();
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, data[0] & 1);
    return (data[0] & 2) ? ReadCreature(bytes) : ReadHistoryList(bytes);
}

}  // namespace exported_creature_fuzz
