#pragma once
// The ids of the dictionary's tables: the main tables by the kind of word
// they hold, then the sub-tables of the words that take a second word
// ("NEW: SIMP"). Compiled scripts and the syntax file hold these ids, so
// each has one name here and no other.
enum DictionaryTableId : int {
    tableCommands = 0,
    tableIntegerRVs = 1,
    tableVariables = 2,
    tableFloatRVs = 3,
    tableStringRVs = 4,
    tableAgentRVs = 5,
    tableNewSub = 6,  // the first sub-table
    tableMesgSub = 7,
    tableStimSub = 8,
    tableUrgeSub = 9,
    tableSwaySub = 10,
    tableOrdrSub = 11,
    tableGidsSub = 12,
    tablePrtCommandSub = 13,
    tablePatSub = 14,
    tableDbgSub = 15,
    tableBrnSub = 16,
    tablePrayCommandSub = 17,
    tablePrayIntegerRVSub = 18,
    tablePrayStringRVSub = 19,
    tableGeneSub = 20,
    tableFileSub = 21,
    tableHistCommandSub = 22,
    tableHistIntegerRVSub = 23,
    tableHistStringRVSub = 24,
    tablePrtIntegerRVSub = 25,
    tablePrtStringRVSub = 26,
    tablePrtAgentRVSub = 27,  // the last
};
