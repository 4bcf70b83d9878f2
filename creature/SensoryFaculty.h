#pragma once
// Stand-in: lacks the sensory faculty itself; the catalogue hook answers
// true until the agent categories and classifiers are read here.
class SensoryFaculty {
public:
    // Reads the agent category names and classifiers from the catalogue;
    // false stops the loading of the catalogue.
    static bool SetupStaticVariablesFromCatalogue();
};
