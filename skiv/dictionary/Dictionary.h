#pragma once
// The SKIV dictionary as static data: 28 tables of rows, registered under
// their table ids by SKIVDescription::RegisterTables, and the 23 category
// names. The sizes below are part of the compiled form of scripts.
#include "skiv/OpDescription.h"

// Index into CategoryNames, for documentation only.
enum DictionaryCategory {
    categoryNoNeedToDocument = 0,
    categoryAgents = 1,
    categoryBrain = 2,
    categoryCamera = 3,
    categoryCompounds = 4,
    categoryRudedevav = 5,
    categoryDebug = 6,
    categoryFiles = 7,
    categoryFlow = 8,
    categoryGenetics = 9,
    categoryHistory = 10,
    categoryInput = 11,
    categoryMap = 12,
    categoryMotion = 13,
    categoryPorts = 14,
    categoryResources = 15,
    categoryScripts = 16,
    categorySounds = 17,
    categoryTime = 18,
    categoryVariables = 19,
    categoryVehicles = 20,
    categoryWorld = 21,
    categoryNotImplemented = 22,
};

extern const char* const CategoryNames[23];

extern const OpSpec CommandTable[208];          // table 0
extern const OpSpec IntegerRVTable[137];        // table 1
extern const OpSpec VariableTable[306];         // table 2
extern const OpSpec FloatRVTable[40];           // table 3
extern const OpSpec StringRVTable[36];          // table 4
extern const OpSpec AgentRVTable[21];           // table 5
extern const OpSpec NewSubTable[4];             // table 6
extern const OpSpec MesgSubTable[2];            // table 7
extern const OpSpec StimSubTable[4];            // table 8
extern const OpSpec UrgeSubTable[4];            // table 9
extern const OpSpec SwaySubTable[4];            // table 10
extern const OpSpec OrdrSubTable[4];            // table 11
extern const OpSpec GidsSubTable[4];            // table 12
extern const OpSpec PrtCommandSubTable[8];      // table 13
extern const OpSpec PatSubTable[7];             // table 14
extern const OpSpec DbgSubTable[13];            // table 15
extern const OpSpec BrnSubTable[9];             // table 16
extern const OpSpec PrayCommandSubTable[2];     // table 17
extern const OpSpec PrayIntegerRVSubTable[10];  // table 18
extern const OpSpec PrayStringRVSubTable[3];    // table 19
extern const OpSpec GeneSubTable[5];            // table 20
extern const OpSpec FileSubTable[7];            // table 21
extern const OpSpec HistCommandSubTable[5];     // table 22
extern const OpSpec HistIntegerRVSubTable[17];  // table 23
extern const OpSpec HistStringRVSubTable[9];    // table 24
extern const OpSpec PrtIntegerRVSubTable[3];    // table 25
extern const OpSpec PrtStringRVSubTable[1];     // table 26
extern const OpSpec PrtAgentRVSubTable[1];      // table 27
