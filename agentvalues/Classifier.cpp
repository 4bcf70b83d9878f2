#include "agentvalues/Classifier.h"

#include <tuple>

#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

static PersistantObject* MakeClassifier() { return new Classifier; }
static int classifierRegistration = ClassRegistry::Register("Classifier", MakeClassifier);

bool Classifier::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(myFamily);
    archive.WriteInt32(myGenus);
    archive.WriteInt32(mySpecies);
    archive.WriteInt32(myEvent);
    return true;
}

bool Classifier::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    archive.ReadInt32(myFamily);
    archive.ReadInt32(myGenus);
    archive.ReadInt32(mySpecies);
    archive.ReadInt32(myEvent);
    return true;
}

bool Classifier::operator==(const Classifier& other) const {
    return myFamily == other.myFamily && myGenus == other.myGenus && mySpecies == other.mySpecies &&
           myEvent == other.myEvent;
}

bool Classifier::operator<(const Classifier& other) const {
    return std::tie(myFamily, myGenus, mySpecies, myEvent) <
           std::tie(other.myFamily, other.myGenus, other.mySpecies, other.myEvent);
}

static bool FieldMatches(uint32_t pattern, uint32_t value, uint32_t mask) {
    pattern &= mask;
    return pattern == 0 || pattern == (value & mask);
}

bool Classifier::Matches(const Classifier& pattern, bool testFamily, bool testGenus, bool testSpecies,
                         bool testEvent) const {
    if (testFamily && !FieldMatches(pattern.myFamily, myFamily, 0xFF))
        return false;
    if (testGenus && !FieldMatches(pattern.myGenus, myGenus, 0xFF))
        return false;
    if (testSpecies && !FieldMatches(pattern.mySpecies, mySpecies, 0xFFFF))
        return false;
    if (testEvent && !FieldMatches(pattern.myEvent, myEvent, 0xFFFF))
        return false;
    return true;
}

void Classifier::Dump(std::ostream& out, bool withEvent) const {
    out << (myFamily & 0xFF) << ' ' << (myGenus & 0xFF) << ' ' << (mySpecies & 0xFFFF);
    if (withEvent)
        out << ' ' << (myEvent & 0xFFFF);
}

void Classifier::DumpAgentName(std::ostream& out) const {
    const std::string tag = FindClassifierTag(static_cast<int>(myFamily & 0xFF), static_cast<int>(myGenus & 0xFF),
                                              static_cast<int>(mySpecies & 0xFFFF), "Agent Help");
    if (tag.empty())
        return;
    out << " (" << theCatalogue().Get(tag, 0) << ")";
}
