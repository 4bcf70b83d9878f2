/*
 * Stores, orders and matches the four numbers that file agents and scripts. Equality and ordering
 * use all 32 bits of each field, while matching and printing use only the low bits, so two unequal
 * classifiers can still match and print alike. The help name is looked up with the same masked
 * values.
 */
#include "agentvalues/Classifier.h"

#include <tuple>

#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

// Gives the registry a way to make an empty classifier by class name, which Read can then fill.
static PersistantObject* MakeClassifier() { return new Classifier; }
static int classifierRegistration = ClassRegistry::Register("Classifier", MakeClassifier);

bool Classifier::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(m_family);
    archive.WriteInt32(m_genus);
    archive.WriteInt32(m_species);
    archive.WriteInt32(m_event);
    return true;
}

bool Classifier::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    // The order must stay that of Write, since nothing here labels the fields. The version test
    // comes first, so a refused archive changes no field.
    archive.ReadInt32(m_family);
    archive.ReadInt32(m_genus);
    archive.ReadInt32(m_species);
    archive.ReadInt32(m_event);
    return true;
}

bool Classifier::operator==(const Classifier& other) const {
    return m_family == other.m_family && m_genus == other.m_genus && m_species == other.m_species &&
           m_event == other.m_event;
}

bool Classifier::operator<(const Classifier& other) const {
    return std::tie(m_family, m_genus, m_species, m_event) <
           std::tie(other.m_family, other.m_genus, other.m_species, other.m_event);
}

static bool FieldMatches(uint32_t pattern, uint32_t value, uint32_t mask) {
    // Masking comes before the wildcard test: under 0xFF a pattern of 0x100 becomes 0 and matches
    // everything. The test is one-sided, so pattern 5 does not match value 0.
    pattern &= mask;
    return pattern == 0 || pattern == (value & mask);
}

bool Classifier::Matches(const Classifier& pattern, bool testFamily, bool testGenus, bool testSpecies,
                         bool testEvent) const {
    if (testFamily && !FieldMatches(pattern.m_family, m_family, 0xFF))
        return false;
    if (testGenus && !FieldMatches(pattern.m_genus, m_genus, 0xFF))
        return false;
    if (testSpecies && !FieldMatches(pattern.m_species, m_species, 0xFFFF))
        return false;
    if (testEvent && !FieldMatches(pattern.m_event, m_event, 0xFFFF))
        return false;
    return true;
}

void Classifier::Dump(std::ostream& out, bool withEvent) const {
    out << (m_family & 0xFF) << ' ' << (m_genus & 0xFF) << ' ' << (m_species & 0xFFFF);
    if (withEvent)
        out << ' ' << (m_event & 0xFFFF);
}

void Classifier::DumpAgentName(std::ostream& out) const {
    const std::string tag = FindClassifierTag(static_cast<int>(m_family & 0xFF), static_cast<int>(m_genus & 0xFF),
                                              static_cast<int>(m_species & 0xFFFF), "Agent Help");
    if (tag.empty())
        return;
    out << " (" << theCatalogue().Get(tag, 0) << ")";
}
