// The program-wide agent categories: names from "Agent Categories" and one
// classifier each from "Agent Classifiers" ("family genus species", 0
// matching anything). An agent belongs to the first category it matches.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "agents/Agent.h"
#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ErrorMessageHandler.h"
#include "creature/SensoryFaculty.h"

namespace {

const std::string kNamesTag = "Agent Categories";
const std::string kClassifiersTag = "Agent Classifiers";
// The bits of each classifier field that matching compares.
constexpr uint32_t kFamilyMask = 0xFF;
constexpr uint32_t kGenusMask = 0xFF;
constexpr uint32_t kSpeciesMask = 0xFFFF;

struct CategoryTables {
    std::vector<std::string> names;
    std::vector<Classifier> classifiers;
    // A classifier text that is not three numbers matches no agent.
    std::vector<bool> usable;
    // The usable categories by family and genus (family << 8 | genus, then
    // category) for classifiers that name both; the rest, in order.
    std::vector<std::pair<uint32_t, int>> byFamilyGenus;
    std::vector<int> others;
    bool built = false;
    // The catalogue ids of the names the tables were built from: a catalogue
    // loaded again without the start-up hook (tools, tests) gives new ids.
    std::int32_t namesFirstId = -1;
    // The catalogue revision the tables were last checked against (0 for
    // none): while it stands, the check would find what it found then.
    std::uint64_t checkedRevision = 0;
};

CategoryTables& Tables() {
    static CategoryTables tables;
    return tables;
}

void Rebuild(const Catalogue& catalogue, int count) {
    CategoryTables& tables = Tables();
    tables.names.clear();
    tables.classifiers.clear();
    tables.usable.clear();
    for (int index = 0; index < count; ++index) {
        tables.names.emplace_back(catalogue.Get(kNamesTag, index));
        unsigned family = 0, genus = 0, species = 0;
        const bool usable =
            std::sscanf(catalogue.Get(kClassifiersTag, index), "%u %u %u", &family, &genus, &species) == 3;
        tables.classifiers.emplace_back(family, genus, species, 0);
        tables.usable.push_back(usable);
    }
    tables.byFamilyGenus.clear();
    tables.others.clear();
    for (int index = 0; index < count; ++index) {
        if (!tables.usable[static_cast<std::size_t>(index)])
            continue;
        const Classifier& pattern = tables.classifiers[static_cast<std::size_t>(index)];
        const uint32_t family = pattern.Family() & kFamilyMask, genus = pattern.Genus() & kGenusMask;
        if (family != 0 && genus != 0)
            tables.byFamilyGenus.emplace_back(family << 8 | genus, index);
        else
            tables.others.push_back(index);
    }
    std::sort(tables.byFamilyGenus.begin(), tables.byFamilyGenus.end());
    tables.built = true;
    tables.namesFirstId = catalogue.GetTagFirstId(kNamesTag);
    tables.checkedRevision = 0;
}

// Builds the tables from a catalogue that was loaded without the start-up
// hook; quietly empty when it lacks the tags, kept when their counts differ.
void Check(CategoryTables& tables, const Catalogue& catalogue) {
    const bool present = catalogue.TagPresent(kNamesTag) && catalogue.TagPresent(kClassifiersTag);
    const std::int32_t firstId = present ? catalogue.GetTagFirstId(kNamesTag) : -1;
    if (tables.built && firstId == tables.namesFirstId)
        return;
    if (!present) {
        tables = CategoryTables{};
        tables.built = true;
        return;
    }
    const int count = catalogue.GetTagCount(kNamesTag);
    if (count == catalogue.GetTagCount(kClassifiersTag))
        Rebuild(catalogue, count);
    else
        tables.namesFirstId = firstId;
}

// Asked several times in every sensory update: the tag look-ups of the
// check are made again only once the catalogue has changed.
const CategoryTables& Current() {
    CategoryTables& tables = Tables();
    const Catalogue& catalogue = theCatalogue();
    if (tables.checkedRevision != catalogue.GetRevision()) {
        Check(tables, catalogue);
        tables.checkedRevision = catalogue.GetRevision();
    }
    return tables;
}

}  // namespace

bool SensoryFaculty::SetupStaticVariablesFromCatalogue() {
    const Catalogue& catalogue = theCatalogue();
    const int count = catalogue.GetTagCount(kNamesTag);
    if (catalogue.GetTagCount(kClassifiersTag) != count) {
        ErrorMessageHandler::Show("creature_error", creatureErrorCategoryCountMismatch,
                                  "SensoryFaculty::SetupStaticVariablesFromCatalogue");
        Tables().namesFirstId = catalogue.GetTagFirstId(kNamesTag);
        Tables().checkedRevision = 0;
        return false;
    }
    Rebuild(catalogue, count);
    return true;
}

int SensoryFaculty::GetCategoryOfClassifier(const Classifier& classifier) {
    const CategoryTables& tables = Current();
    for (std::size_t index = 0; index < tables.classifiers.size(); ++index)
        if (tables.usable[index] && classifier.Matches(tables.classifiers[index]))
            return static_cast<int>(index);
    return kUnclassifiedCategory;
}

int SensoryFaculty::GetCategoryOfAgent(const AgentHandle& agent) {
    AgentHandle checked = agent;
    return checked.IsValid() ? GetCategoryOfClassifier(checked.GetAgent().classifier) : -1;
}

int SensoryFaculty::GetCategoryCount() { return static_cast<int>(Current().names.size()); }

std::string SensoryFaculty::GetCategoryName(int category) {
    const CategoryTables& tables = Current();
    if (category < 0 || category >= static_cast<int>(tables.names.size()))
        return std::string();
    return tables.names[static_cast<std::size_t>(category)];
}

bool SensoryFaculty::CategoryMatches(int category, const Classifier& classifier) {
    const CategoryTables& tables = Current();
    if (category < 0 || category >= static_cast<int>(tables.names.size()))
        return false;
    const std::size_t index = static_cast<std::size_t>(category);
    return tables.usable[index] && classifier.Matches(tables.classifiers[index]);
}

void SensoryFaculty::SortByCategory(const std::vector<AgentHandle>& agents,
                                    std::vector<std::vector<const AgentHandle*>>& byCategory) {
    const CategoryTables& tables = Current();
    const std::size_t count = tables.classifiers.size();
    if (byCategory.size() < count)
        byCategory.resize(count);
    for (auto& list : byCategory)
        list.clear();
    auto speciesMatches = [&](int category, uint32_t species) {
        const uint32_t wanted = tables.classifiers[static_cast<std::size_t>(category)].Species() & kSpeciesMask;
        return wanted == 0 || wanted == species;
    };
    // The agents of a look around come in classifier order: the run of
    // categories naming an agent's family and genus is found by walking on
    // from the last agent's run, and searched for only when the order
    // goes back.
    const auto runs = tables.byFamilyGenus.begin(), runsEnd = tables.byFamilyGenus.end();
    auto runStart = runs;
    uint32_t runKey = 0;
    for (const AgentHandle& agent : agents) {
        const Classifier& classifier = agent.GetAgentPointer()->classifier;
        const uint32_t family = classifier.Family() & kFamilyMask, genus = classifier.Genus() & kGenusMask,
                       species = classifier.Species() & kSpeciesMask;
        // Categories that name the agent's family and genus, then the rest.
        const uint32_t key = family << 8 | genus;
        if (key < runKey)
            runStart = std::lower_bound(runs, runsEnd, key, [](const std::pair<uint32_t, int>& run, uint32_t wanted) {
                return run.first < wanted;
            });
        else
            while (runStart != runsEnd && runStart->first < key)
                ++runStart;
        runKey = key;
        for (auto at = runStart; at != runsEnd && at->first == key; ++at)
            if (speciesMatches(at->second, species))
                byCategory[static_cast<std::size_t>(at->second)].push_back(&agent);
        for (int category : tables.others) {
            const Classifier& pattern = tables.classifiers[static_cast<std::size_t>(category)];
            const uint32_t f = pattern.Family() & kFamilyMask, g = pattern.Genus() & kGenusMask;
            if ((f == 0 || f == family) && (g == 0 || g == genus) && speciesMatches(category, species))
                byCategory[static_cast<std::size_t>(category)].push_back(&agent);
        }
    }
}
