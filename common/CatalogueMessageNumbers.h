#pragma once
// Numbers of the catalogue texts the engine shows, reports or logs, and of
// the numbers it reads from the catalogue, one enum per catalogue tag; the
// texts live in the catalogue. Each number has one
// name here and nowhere else. (The "skiv" run errors have their own header,
// skiv/RunErrorNumbers.h.)

// Tag "app_error".
enum AppErrorMessage : int {
    appErrorSyntaxFile = 1,
};

// Tag "archive_error".
enum ArchiveErrorMessage : int {
    archiveErrorTargetWrittenTwice = 0,
    archiveErrorTargetNeverWritten = 1,
    archiveErrorUnreadable = 2,
    archiveErrorSaveFailed = 3,
    archiveErrorLoadFailed = 4,
    archiveErrorNotATarget = 5,
    archiveErrorOtherVersion = 6,
    archiveErrorNoWorldName = 7,
    archiveErrorDeleteFolder = 8,
    archiveErrorUnreadableWorldName = 9,
    archiveErrorSecondLoad = 11,
};

// Tag "creature_head_sprite_out_of_range".
enum CreatureHeadImageMessage : int {
    creatureHeadFrameOutOfRange = 0,
    creatureHeadImageOutOfRange = 1,
};

// Tag "creature_error".
enum CreatureErrorMessage : int {
    creatureErrorGenesNotExpressed = 0,
    creatureErrorCategoryCountMismatch = 1,
};

// Tag "Brain Parameters": numbers the brain reads at its start.
enum BrainParameter : int {
    brainParameterDreamChemical = 0,
    brainParameterDreamStartChemical = 1,
};

// Tag "Migration Parameters": numbers each tract reads at its start.
enum MigrationParameter : int {
    migrationParameterWeakListSize = 0,
    migrationParameterWeakWeight = 1,
};

// Tag "display_engine".
enum DisplayEngineMessage : int {
    displayEngineSpriteFileNotLoaded = 1,
    displayEngineNoExtension = 2,
    displayEngineClearFailed = 3,
    displayEngineNameMissing = 7,
    displayEngineConverting = 8,  // the progress text while converting
    displayEngineDisplayFailed = 9,
    displayEngineGalleryNotMade = 10,
    displayEngineCannotConvertName = 11,
    displayEngineCannotConvertKind = 12,
    displayEngineMapImageFailed = 13,
    displayEngineImageNameEmpty = 15,
    displayEngineNoCameraSurface = 17,
    displayEngineSpritesTooSmall = 18,
    displayEngineUnusableFormat = 20,
    displayEngineSurfacesLost = 21,
};

// Tag "file_error".
enum FileErrorMessage : int {
    fileErrorNotOpened = 0,
    fileErrorNotOpenedBecause = 2,  // with the system's reason
    fileErrorEmpty = 3,
    fileErrorNotCreated = 4,
    fileErrorNotMapped = 5,
};

// Tag "gallery_error".
enum GalleryErrorMessage : int {
    galleryErrorPastEnd = 0,
    galleryErrorNoSprites = 1,
    galleryErrorPlainMarkedCompressed = 2,
};

// Tag "genome_error".
enum GenomeErrorMessage : int {
    genomeErrorNotOpened = 0,
    genomeErrorNotWritten = 2,
    genomeErrorInGene = 3,  // another text, then the gene's name
    genomeErrorNoNeurons = 4,
    genomeErrorTooManyNeurons = 5,
    genomeErrorNoSuchLobe = 6,
    genomeErrorNoNeuronsInRange = 7,
    genomeErrorNoCounts = 8,
    genomeErrorMigratingWithBothCounts = 9,
    genomeErrorFixedWithoutCount = 10,
};

// Tag "runtime_error": the run-error dialog's buttons and report lines.
enum RuntimeErrorText : int {
    runtimeErrorIgnore = 0,
    runtimeErrorPauseAgent = 1,
    runtimeErrorKillAgent = 2,
    runtimeErrorShowAgent = 3,
    runtimeErrorAgent = 4,
    runtimeErrorUniqueId = 5,
    runtimeErrorPauseGame = 6,
    runtimeErrorScript = 7,
    runtimeErrorStopScript = 8,
};

// Tag "runtime_error_log": the log lines of a run error and of each answer.
enum RuntimeErrorLogText : int {
    runtimeErrorLogRunError = 0,
    runtimeErrorLogPaused = 1,
    runtimeErrorLogKilled = 2,
    runtimeErrorLogGamePaused = 3,
    runtimeErrorLogIgnored = 4,
    runtimeErrorLogAutokill = 5,
    runtimeErrorLogStopped = 6,
};

// Tag "script_error".
enum ScriptErrorMessage : int {
    scriptErrorInstalled = 0,
    scriptErrorScriptPrefix = 1,  // "The script ", then its classifier
    scriptErrorRunningSuffix = 2,
    scriptErrorNotCompiled = 4,
    scriptErrorScrpArguments = 5,
    scriptErrorRequestWhileBusy = 6,
};

// Tag "sound_error".
enum SoundErrorMessage : int {
    soundErrorMidiFileMissing = 0,
    soundErrorBufferFailed = 2,
    soundErrorBadFormat = 4,
    soundErrorInvalidParameter = 5,
    soundErrorOutOfMemory = 7,
    soundErrorDeviceFailed = 8,
};

// Tag "system_title".
enum SystemTitleText : int {
    systemTitleCaption = 0,
    systemTitleWindow = 1,
    systemTitleAutokill = 2,
};

// Tag "window_error".
enum WindowErrorMessage : int {
    windowErrorRegisterClass = 0,
    windowErrorCreateWindow = 1,
    windowErrorSharedMemory = 2,
    windowErrorListener = 3,
    windowErrorPauseTicker = 4,
    windowErrorTickerThread = 6,
};

// Tag "agent_profiler".
enum AgentProfilerText : int {
    agentProfilerTicks = 0,
    agentProfilerMeanTick = 1,
    agentProfilerTotal = 2,
};
