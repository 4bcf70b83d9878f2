// Writes the fuzz seeds that are made by code: those of the archive targets
// that come from live objects (a busy biochemistry, a vocabulary, a
// faculty's remembered lists) and the icon files built byte by byte, into
// the fixtures' fuzz folder, or into the folder given. Run by hand when one
// of these formats changes; the kept inputs' tests read what it wrote.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/BasicException.h"
#include "common/Catalogue.h"
#include "creature/BiochemistryTestSupport.h"
#include "creature/SensoryFacultyBytes.h"
#include "creature/TestWords.h"
#include "creature/brain/ActionScriptMappings.h"
#include "platform/IconFileBytes.h"
#include "support/ArchiveBytes.h"

namespace fs = std::filesystem;

namespace {

// The first byte of a seed: whether the rest is a whole archive (1) or a
// plain body (0), as the fuzz harnesses read it.
const std::string kWholeArchive(1, '\x01');
const std::string kPlainBody(1, '\0');
// Both plain bodies begin with the archive's own bytes.
constexpr std::size_t kPreamble = 8;

bool Write(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (out.flush())
        return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

bool BiochemistrySeed(const fs::path& folder) {
    ChemistryCreature creature;
    BuildBusy(creature);
    return Write(folder / "biochemistry_archive/seed-busy-biochemistry",
                 kWholeArchive + archive_bytes::SavedObject(creature.chemistry));
}

bool VocabularySeed(const fs::path& folder) {
    TestWords words;
    words.SetCreature(AgentHandle());
    words.lifeStage = 2;
    words.LearnAllVocabulary();
    constexpr int kThirdNoun = 3;
    words.SetWord(LinguisticFaculty::kNoun, kThirdNoun, "red ball", false);
    return Write(folder / "linguistic_archive/seed-vocabulary", kWholeArchive + archive_bytes::SavedObject(words));
}

// A whole faculty object as a world archive holds it; then the same object
// with one moniker too few, as a plain body.
bool SensesSeeds(const fs::path& folder) {
    SensoryFaculty faculty;
    if (!archive_bytes::ReadBack(FacultyBytes(2, 2, 2), [&](OmbrelianArchive& in) { return faculty.Read(in); })) {
        std::fprintf(stderr, "the remembered lists do not read back\n");
        return false;
    }
    const std::string seed = archive_bytes::Saved([&](OmbrelianArchive& archive) { archive.WriteObject(&faculty); });
    const std::string plain = archive_bytes::PlainBody(seed);
    const std::string body = archive_bytes::PlainBody(FacultyBytes(2, 2, 2)).substr(kPreamble);
    const std::size_t at = plain.find(body);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the faculty's body is not in its archive\n");
        return false;
    }
    const std::string unequal = plain.substr(0, at) +
                                archive_bytes::PlainBody(FacultyBytes(2, 1, 2)).substr(kPreamble) +
                                plain.substr(at + body.size());
    return Write(folder / "sensory_archive/seed-two-remembered", kWholeArchive + seed) &&
           Write(folder / "sensory_archive/unequal-remembered", kPlainBody + unequal);
}

bool IconSeeds(const fs::path& folder) {
    for (const auto& [name, bytes] : icon_file_bytes::IconSeeds())
        if (!Write(folder / "icon_file" / name, std::string(bytes.begin(), bytes.end())))
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds [FOLDER]\n");
        return 2;
    }
    const fs::path folder = argc == 2 ? fs::path(argv[1]) : fs::path(OMB_FIXTURES_DIR "/fuzz");
    try {
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
        LoadActionScriptMappings();
        if (!SensoryFaculty::SetupStaticVariablesFromCatalogue()) {
            std::fprintf(stderr, "the demo catalogue lacks the sensory tables\n");
            return 1;
        }
        const bool written =
            BiochemistrySeed(folder) && VocabularySeed(folder) && SensesSeeds(folder) && IconSeeds(folder);
        return written ? 0 : 1;
    } catch (const BasicException& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
