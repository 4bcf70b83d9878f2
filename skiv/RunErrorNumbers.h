#pragma once
// Message numbers of the catalogue tag "skiv" that the machine and the
// general handlers raise as run errors; the texts live in the catalogue.
enum RunErrorNumber : int {
    runErrorCannotWait = 6,             // a script that must run to its end blocked
    runErrorInvalidTarg = 7,            // TARG is null or dead
    runErrorDivisionByZero = 12,
    runErrorScriptRunning = 13,         // a running script cannot be removed
    runErrorNoSuchScript = 14,
    runErrorIntegersOnly = 16,          // MODV, ANDV, ORRV on a non-integer
    runErrorStringExpected = 18,
    runErrorAgentExpected = 19,
    runErrorAgentComparison = 27,       // agents compare with EQ and NE only
    runErrorNumberExpected = 28,
    runErrorUnknownOperand = 29,        // an operand tag no compiler writes
    runErrorCharacterIndex = 32,
    runErrorTextIndex = 33,
    runErrorNoConversion = 34,
    runErrorTargNotCreature = 62,
    runErrorRepeatCount = 81,           // REPS with a count below 1
    runErrorNoOutputStream = 94,
    runErrorNoInputStream = 97,
    runErrorStoppedByUser = 101,        // Abort at the frozen-script question
    runErrorNegativeSquareRoot = 112,
};
