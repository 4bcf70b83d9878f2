#pragma once
// Stand-in: lacks the senses themselves (vision, smell, the situation and
// detail lobes) and the friend-or-foe memory; the catalogue hook answers
// true until the agent categories and classifiers are read here, and the
// category of a classifier is looked up in the catalogue at each call.
#include <string>

#include "creature/Faculty.h"

class Classifier;

class SensoryFaculty : public Faculty {
public:
    static constexpr int kUnclassifiedCategory = 39;

    const char* GetClassName() const override;

    // Sizes the remembered-creature tables from the friend-or-foe lobe; the
    // creature calls it once it is built.
    virtual void InitFriendOrFoeTables() {}
    // Forgets the creature in every creature's memory (a creature died).
    static void ForgetCreatureEverywhere(const AgentHandle& creature) {}
    // Points remembered entries at live agents again after reading.
    void RelinkRemembered() {}

    // Reads the agent category names and classifiers from the catalogue;
    // false stops the loading of the catalogue.
    static bool SetupStaticVariablesFromCatalogue();

    // The index of the first "Agent Classifiers" entry ("family genus
    // species", 0 matching anything) that matches the classifier; 39 when
    // none does or the tag is missing.
    static int GetCategoryOfClassifier(const Classifier& classifier);
    // How many agent categories the catalogue names; 0 without the tag.
    static int GetCategoryCount();
    // The category's name from "Agent Categories"; empty outside the tag's
    // range or without the tag.
    static std::string GetCategoryName(int category);
};
