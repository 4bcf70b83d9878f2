/*
 * Copies two catalogue lists into one static set of tables and answers look-ups from it.
 * LoadActionScriptMappings fills the tables and has to run before the look-ups can find anything.
 * The same pass builds the reverse map from script to decision, so both directions come from the
 * same entries.
 */
#include "creature/brain/ActionScriptMappings.h"

#include <array>
#include <map>

#include "creature/brain/CatalogueNumber.h"

namespace {
constexpr const char* kNeuronMappings = "Action Script To Neuron Mappings";
constexpr const char* kExpectedScripts = "Decision Offsets to Expected Agent Script";

struct Mappings {
    std::array<int, kDecisionCount> actionScriptOfDecision;
    std::array<int, kDecisionCount> expectedAgentScript;
    std::map<int, int> decisionOfActionScript;
    bool loaded = false;

    Mappings() { Clear(); }
    void Clear() {
        actionScriptOfDecision.fill(-1);
        expectedAgentScript.fill(-1);
        decisionOfActionScript.clear();
        loaded = false;
    }
};

Mappings& TheMappings() {
    static Mappings mappings;
    return mappings;
}

// A missing tag is the catalogue's internal error, as for a tag being read.
void RequireTag(const char* tag) {
    if (!theCatalogue().TagPresent(tag))
        throw Catalogue::Err("CLE0013: Internal catalogue error, unexpected -1");
}

int Lookup(const std::array<int, kDecisionCount>& table, int index) {
    return index >= 0 && index < kDecisionCount ? table[static_cast<size_t>(index)] : -1;
}
}  // namespace

// Clears first, so a load that throws leaves none of the previous values behind. Both tags are
// checked before the first entry is read.
int LoadActionScriptMappings() {
    Mappings& mappings = TheMappings();
    mappings.Clear();
    RequireTag(kNeuronMappings);
    RequireTag(kExpectedScripts);
    for (int i = 0; i < kDecisionCount; ++i) {
        const int script = CatalogueInteger(kNeuronMappings, i);
        mappings.actionScriptOfDecision[static_cast<size_t>(i)] = script;
        // When two decisions name the same script the later one wins: if entries 2 and 5 both hold
        // 7, script 7 leads back to decision 5.
        mappings.decisionOfActionScript[script] = i;
        mappings.expectedAgentScript[static_cast<size_t>(i)] = CatalogueInteger(kExpectedScripts, i);
    }
    mappings.loaded = true;
    return kDecisionCount;
}

int GetActionScriptForDecision(int decision) { return Lookup(TheMappings().actionScriptOfDecision, decision); }

// The argument is used directly as the table index, so 14 answers -1.
int GetExpectedAgentScript(int actionScript) { return Lookup(TheMappings().expectedAgentScript, actionScript); }

int GetDecisionForActionScript(int actionScript) {
    const auto& map = TheMappings().decisionOfActionScript;
    const auto found = map.find(actionScript);
    return found == map.end() ? -1 : found->second;
}

bool ActionScriptNeedsIt(int actionScript) {
    // Scripts 1 to 6, 12 and 13 answer true; 0, 7 to 11 and any other number answer false.
    switch (actionScript) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 12:
    case 13: return true;
    default: return false;
    }
}
