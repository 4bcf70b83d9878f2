// ombtool chem [--catalogue DIR] [--sex N] [--variant N] GENOME ACTION...
// Builds a creature's insides from GENOME (its loci, a brain, a biochemistry
// whose concentrations the brain shares), expresses life stage 0 and runs
// the actions in order:
//   --show ITEM,...   (once) the items reported after every update: a
//                     chemical 0-255 or a locus TYPE:ORGAN:TISSUE:ID
//   --set ITEM=V      the chemical (as the biochemistry sets it) or the locus
//   --updates N       N biochemistry updates, each followed by "K V1 V2 ..."
//   --express STAGE   the brain, then the biochemistry, read that stage
//   --organs          "organ I" with its ten floats and three integers
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/BasicException.h"
#include "common/Catalogue.h"
#include "creature/CreatureLoci.h"
#include "creature/Genome.h"
#include "creature/brain/ActionScriptMappings.h"
#include "creature/brain/Brain.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"
#include "tools/ombtool/DemoData.h"
#include "tools/ombtool/InputFile.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

// Parses the whole command line into a list of actions before loading anything, then runs them in
// order against one Insides object, so a usage error leaves no partial output. Items given to
// --show are collected apart from the actions, which is why they apply to every update wherever
// --show stands. The brain and biochemistry live through all actions: a value set by one is what
// the next update starts from. An engine error ends the run, but the lines already printed stay.
static int RunChem(const std::vector<std::string>& args);
static const Subcommand kChem{"chem",
                              "chem [--catalogue DIR] [--sex N] [--variant N] GENOME ACTION... "
                              "(ACTION: --show ITEM,... | --set ITEM=V | --updates N | --express STAGE | --organs; "
                              "ITEM: a chemical 0-255 or a locus TYPE:ORGAN:TISSUE:ID)",
                              RunChem};
static SubcommandRegistrar chemCommand(kChem);

namespace {

constexpr int kLocusNumbers = 4;
// RunChem narrows the stage to a std::uint8_t, where 256 would wrap round to 0, so ParseAction
// refuses anything above this.
constexpr int kMaxLifeStageByte = 255;

// A chemical, or a locus by its four numbers.
struct Item {
    // A negative number marks the item as a locus; Get and Set choose by this sign alone, and
    // locus counts only then.
    int chemical = -1;
    std::array<int, kLocusNumbers> locus{};
};

// One parsed step. --set fills item and value, --updates and --express fill count, and --organs
// needs the name alone.
struct ChemAction {
    std::string name;
    Item item;
    float value = 0.0f;
    int count = 0;
};

// The whole text must be one decimal number: "12x" stops at the x and is refused, as are a leading
// space or plus sign. A refused text may still have changed value, so callers give up on false.
bool ParseChemInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

bool ParseChemFloat(const std::string& text, float& value) {
    // strtof converts nothing in an empty text and leaves end at its start, which is also its end,
    // so the last test would accept "--set 5=" as zero.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Empty parts are kept, so "7,,9" gives three parts and an empty text gives one. The result
// therefore has at least one element, and ParseItem refuses the empty ones.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        // After the last separator at is npos; the count is then larger than what is left and
        // substr cuts it at the end of the text.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// The number of parts decides the kind: "35" becomes chemical 35, while "1:0:2:3" fills locus with
// 1, 0, 2, 3 and leaves chemical at -1. Any other number of parts is refused.
bool ParseItem(const std::string& text, Item& item) {
    const std::vector<std::string> parts = Split(text, ':');
    if (parts.size() == 1)
        return ParseChemInt(parts[0], item.chemical) && item.chemical >= 0 &&
               item.chemical < Biochemistry::kChemicalCount;
    if (parts.size() != kLocusNumbers)
        return false;
    for (int i = 0; i < kLocusNumbers; ++i)
        if (!ParseChemInt(parts[static_cast<size_t>(i)], item.locus[static_cast<size_t>(i)]))
            return false;
    return true;
}

// The insides of one creature: its loci, brain and biochemistry, wired as
// the creature wires them.
class Insides {
public:
    // The loci are given the addresses of the two members, and the brain gets the biochemistry's
    // own concentration array. These pointers lead into this object, so keep it where it was
    // built; RunChem holds a single local one.
    Insides() {
        m_loci.SetFaculty(Faculty::kBrain, &m_brain);
        m_loci.SetFaculty(Faculty::kBiochemistry, &m_biochemistry);
        m_biochemistry.SetCreatureLoci(&m_loci);
        m_brain.SetChemicalArray(m_biochemistry.GetChemicalArray());
    }

    // The stage belongs to the Genome, not to this call, so the caller builds a new Genome for
    // each stage.
    void Express(Genome& genome) {
        m_brain.ReadFromGenome(genome);
        m_biochemistry.ReadFromGenome(genome);
    }

    float Get(const Item& item) {
        return item.chemical >= 0 ? m_biochemistry.GetChemical(item.chemical) : *Locus(item);
    }
    // A chemical goes through the biochemistry's setter, whereas a locus is written straight into
    // the memory the faculty uses.
    void Set(const Item& item, float value) {
        if (item.chemical >= 0)
            m_biochemistry.SetChemical(item.chemical, value);
        else
            *Locus(item) = value;
    }

    Biochemistry& GetBiochemistry() { return m_biochemistry; }

private:
    // Looked up again at each access, so no locus address is kept across an --express.
    float* Locus(const Item& item) {
        return m_loci.GetLocusAddress(item.locus[0], item.locus[1], item.locus[2], item.locus[3]);
    }

    CreatureLoci m_loci;
    Brain m_brain;
    Biochemistry m_biochemistry;
};

void PrintOrgans(const Biochemistry& biochemistry) {
    for (int i = 0; i < biochemistry.GetOrganCount(); ++i) {
        const Organ& organ = *biochemistry.GetOrgan(i);
        std::printf("organ %d", i);
        for (int f = 0; f < Organ::kFloatValueCount; ++f)
            std::printf(" %.6f", static_cast<double>(organ.GetFloatValue(f)));
        for (int n = 0; n < Organ::kIntegerValueCount; ++n)
            std::printf(" %d", organ.GetIntegerValue(n));
        std::printf("\n");
    }
}

// On entry i is at the action's name; when an operand is taken, i is left on it and the caller's
// loop steps past. Shown items go straight to shown, not into action.
bool ParseAction(const std::vector<std::string>& args, size_t& i, ChemAction& action, std::vector<Item>& shown,
                 bool& showSeen) {
    action.name = args[i];
    // Tested before the operand check because it takes none and may be the last argument.
    if (action.name == "--organs")
        return true;
    if (i + 1 >= args.size())
        return false;
    const std::string& operand = args[++i];
    if (action.name == "--show") {
        if (showSeen)
            return false;
        showSeen = true;
        for (const std::string& text : Split(operand, ',')) {
            Item item;
            if (!ParseItem(text, item))
                return false;
            shown.push_back(item);
        }
        return true;
    }
    if (action.name == "--set") {
        // Splits at the first equals sign: "12=0.5" gives chemical 12 and the value 0.5.
        const size_t equals = operand.find('=');
        return equals != std::string::npos && ParseItem(operand.substr(0, equals), action.item) &&
               ParseChemFloat(operand.substr(equals + 1), action.value);
    }
    if (action.name == "--updates" || action.name == "--express")
        return ParseChemInt(operand, action.count) && action.count >= 0 &&
               (action.name == "--updates" || action.count <= kMaxLifeStageByte);
    return false;
}

}  // namespace

static int RunChem(const std::vector<std::string>& args) {
    std::string catalogueDirectory;
    int sex = 1;
    int variant = 0;
    size_t i = 0;
    // Options come in pairs and only before the genome. The first argument that is none of the
    // three names ends the loop and is taken as the genome path, so a later --sex would be read as
    // an action and refused.
    for (; i < args.size() && (args[i] == "--catalogue" || args[i] == "--sex" || args[i] == "--variant"); i += 2) {
        if (i + 1 >= args.size())
            return UsageError(kChem);
        const std::string& value = args[i + 1];
        if (args[i] == "--catalogue")
            catalogueDirectory = value;
        else if (!ParseChemInt(value, args[i] == "--sex" ? sex : variant))
            return UsageError(kChem);
    }
    if (i >= args.size())
        return UsageError(kChem);
    const std::string genomePath = args[i++];
    std::vector<ChemAction> actions;
    std::vector<Item> shown;
    bool showSeen = false;
    for (; i < args.size(); ++i) {
        ChemAction action;
        if (!ParseAction(args, i, action, shown, showSeen))
            return UsageError(kChem);
        if (action.name != "--show")
            actions.push_back(std::move(action));
    }
    // --show was not added to the list, so a command with nothing but --show is a usage error.
    if (actions.empty())
        return UsageError(kChem);

    try {
        // The returned contents are dropped, since Genome opens the path itself; the call is here
        // so that a file it cannot read is reported first.
        ReadInputFile(genomePath, FileKind::Genome);
        Catalogue& catalogue = theCatalogue();
        catalogue.Clear();
        catalogue.ReadDirectory(catalogueDirectory.empty() ? DemoCatalogueDirectory() : catalogueDirectory, "en");
        LoadActionScriptMappings();
        Insides insides;
        {
            Genome genome(genomePath, sex, 0, variant, "");
            insides.Express(genome);
        }
        int updates = 0;
        for (const ChemAction& action : actions) {
            if (action.name == "--set") {
                insides.Set(action.item, action.value);
            } else if (action.name == "--updates") {
                for (int n = 0; n < action.count; ++n) {
                    insides.GetBiochemistry().Update();
                    std::printf("%d", ++updates);
                    for (const Item& item : shown)
                        std::printf(" %.6f", static_cast<double>(insides.Get(item)));
                    std::printf("\n");
                }
            } else if (action.name == "--express") {
                // Same sex and variant as at the start, only the stage differs; it is read into
                // the existing insides, not into new ones.
                Genome genome(genomePath, sex, static_cast<std::uint8_t>(action.count), variant, "");
                insides.Express(genome);
            } else if (action.name == "--organs") {
                PrintOrgans(insides.GetBiochemistry());
            }
        }
    } catch (const BasicException& e) {
        // Flushed first so that the finished update lines come before the message when both
        // streams go to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return kReportedError;
    }
    std::fflush(stdout);
    return kOk;
}

}  // namespace ombtool
