#pragma once
// The kind of an agent or of a script: family, genus, species and event.
// Agents carry one with event 0; installed scripts are filed under one whose
// event is the script number. In patterns a 0 stands for any value.
#include <cstdint>
#include <ostream>

#include "common/PersistantObject.h"

class Classifier : public PersistantObject {
public:
    Classifier() = default;
    Classifier(uint32_t family, uint32_t genus, uint32_t species, uint32_t event)
        : m_family(family), m_genus(genus), m_species(species), m_event(event) {}
    Classifier(const Classifier& other) = default;
    Classifier& operator=(const Classifier& other) = default;

    const char* GetClassName() const override { return "Classifier"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    uint32_t Family() const { return m_family; }
    uint32_t Genus() const { return m_genus; }
    uint32_t Species() const { return m_species; }
    uint32_t Event() const { return m_event; }
    // Keeps the low 16 bits.
    void SetEvent(uint32_t event) { m_event = event & 0xFFFF; }

    // All 32 bits of every field.
    bool operator==(const Classifier& other) const;
    bool operator!=(const Classifier& other) const { return !(*this == other); }
    // Lexicographic over family, genus, species, event, each unsigned.
    bool operator<(const Classifier& other) const;

    // The pattern test on the low 8 bits of family and genus and the low 16
    // of species and event; only the pattern's zeros are wildcards.
    bool Matches(const Classifier& pattern, bool testFamily = true, bool testGenus = true, bool testSpecies = true,
                 bool testEvent = false) const;

    // "F G S" (and " E" with withEvent); no line end.
    void Dump(std::ostream& out, bool withEvent = false) const;
    // " (name)" from the most specific "Agent Help" tag, nothing without one.
    // Lets the catalogue's errors through.
    void DumpAgentName(std::ostream& out) const;

private:
    uint32_t m_family = 0;
    uint32_t m_genus = 0;
    uint32_t m_species = 0;
    uint32_t m_event = 0;
};
