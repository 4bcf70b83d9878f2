#pragma once
// Builds resource-file chunks from PRAY source: a quoted language string,
// then items. `inline TYPE "name" "file"` makes a chunk of a file's bytes;
// `group TYPE "name"` followed by "key" value pairs (a number, a quoted
// string, or @ "file" for a file's bytes as text) makes a chunk holding a
// tag block. "(-" and "-)" enclose comments. Every chunk is appended,
// compressed, to the output file. The whole build runs in the constructor
// and never throws: it reports line by line into its log and sets success.
#include <cstdint>
#include <sstream>
#include <string>

#include "common/TextTokenizer.h"
#include "pray/StringIntGroup.h"

class PrayManager;

class Chunksmith {
public:
    // Which data files the source may name.
    enum class DataFiles {
        Anywhere,          // an author building from their own files
        InsideBaseFolder,  // a source the game was given: names that stay in the folder (StaysInFolder)
    };

    // Data files named in the source by a relative path are looked for in
    // baseFolder (the current directory when it is empty); messages quote
    // them as written. A name that dataFiles refuses is an error of the
    // build, and nothing is read.
    Chunksmith(const std::string& sourcePath, const std::string& outputPath, const std::string& baseFolder = "",
               DataFiles dataFiles = DataFiles::Anywhere);

    bool success = false;
    std::string logText;  // everything written to the log, once the build ended
    // Why the output file refused a chunk, naming it ("" when it took them
    // all): the log keeps only its fixed failure line.
    std::string appendError;

    // Skips "(-" ... "-)" comments at the current token; false (with its
    // log line) when the source ends or breaks inside one.
    bool SkipComments(int& kind, std::string& token, TextTokenizer& tokenizer);
    // True when got is expected; otherwise writes the expectation error.
    bool Expect(int got, const std::string& token, int expected, std::int32_t line);
    static const char* TokenTypeName(int kind);

private:
    bool Build(const std::string& sourcePath);
    bool NextToken(int& kind, std::string& token, TextTokenizer& tokenizer);
    bool ReadTypeAndName(int& kind, std::string& token, TextTokenizer& tokenizer);
    bool ReadInline(int& kind, std::string& token, TextTokenizer& tokenizer);
    bool ReadTag(int& kind, std::string& token, TextTokenizer& tokenizer);
    bool FinishGroup();
    // Appends the pending chunk, compressed; on failure logs failureLine.
    bool AppendChunk(const std::string& data, const char* failureLine);
    bool ReadDataFile(const std::string& path, std::string& content);
    std::string Locate(const std::string& path) const;

    std::ostringstream m_log;
    std::string m_outputPath;
    std::string m_baseFolder;
    DataFiles m_dataFiles;
    std::istream* m_source = nullptr;
    PrayManager* m_manager = nullptr;
    StringIntGroup m_group;
    std::string m_chunkType;
    std::string m_chunkName;
};
