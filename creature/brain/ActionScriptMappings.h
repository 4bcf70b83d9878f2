#pragma once
// The program-wide tables that tie the 14 decision neurons of "decn" to the
// creature's action scripts and to the script the IT agent is expected to run
// afterwards; rebuilt from the catalogue whenever it is (re)loaded.

constexpr int kDecisionCount = 14;

// Reloads the three tables from the catalogue tags "Action Script To Neuron
// Mappings" and "Decision Offsets to Expected Agent Script"; answers 14.
// Throws Catalogue::Err for a missing tag or one with too few entries.
int LoadActionScriptMappings();

// -1 outside 0-13 or before the tables are loaded.
int GetActionScriptForDecision(int decision);
int GetExpectedAgentScript(int actionScript);
// The decision neuron mapped to the script; -1 when none is.
int GetDecisionForActionScript(int actionScript);
// Whether the action is done to an IT agent.
bool ActionScriptNeedsIt(int actionScript);
