#include "creature/SensoryFaculty.h"

#include <algorithm>
#include <sstream>

#include "agents/Classifier.h"
#include "common/Catalogue.h"
#include "common/ClassRegistry.h"

namespace {
PersistantObject* MakeSensoryFaculty() { return new SensoryFaculty; }
const int registration = ClassRegistry::Register("SensoryFaculty", MakeSensoryFaculty);
}  // namespace

const char* SensoryFaculty::GetClassName() const { return "SensoryFaculty"; }

bool SensoryFaculty::SetupStaticVariablesFromCatalogue() { return true; }

int SensoryFaculty::GetCategoryOfClassifier(const Classifier& classifier) {
    const Catalogue& catalogue = theCatalogue();
    const char* const tag = "Agent Classifiers";
    if (!catalogue.TagPresent(tag))
        return kUnclassifiedCategory;
    const int count = catalogue.GetTagCount(tag);
    for (int index = 0; index < count; ++index) {
        std::istringstream entry(catalogue.Get(tag, index));
        uint32_t family = 0, genus = 0, species = 0;
        if (!(entry >> family >> genus >> species))
            continue;
        if (classifier.Matches(Classifier(family, genus, species, 0)))
            return index;
    }
    return kUnclassifiedCategory;
}

int SensoryFaculty::GetCategoryCount() {
    const Catalogue& catalogue = theCatalogue();
    const char* const tag = "Agent Categories";
    return catalogue.TagPresent(tag) ? std::max(0, static_cast<int>(catalogue.GetTagCount(tag))) : 0;
}

std::string SensoryFaculty::GetCategoryName(int category) {
    const Catalogue& catalogue = theCatalogue();
    const char* const tag = "Agent Categories";
    if (category < 0 || !catalogue.TagPresent(tag) || category >= catalogue.GetTagCount(tag))
        return std::string();
    return catalogue.Get(tag, category);
}
