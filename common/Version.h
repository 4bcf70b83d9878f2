#pragma once
// The engine version and the line of time, user and version that closes
// every error text and opens the log.
#include <cstddef>
#include <string>

// The engine's version, answered to scripts (VMJR, VMNR) and written into
// every log line and error text.
constexpr int kEngineMajorVersion = 1;
constexpr int kEngineMinorVersion = 158;

// "1.158".
std::string GetEngineVersionString();

// For example "Sun Dec 12 14:03:09 1999 - alice - 1.158"; without the user
// part when the user name cannot be read.
std::string MakeTimeUserVersionLine();

// The same line in two parts, without building it: the time (written to
// out, its length answered) and the text that follows it, fixed for the
// engine's life.
std::size_t FormatTimeOfLine(char* out, std::size_t size);
const std::string& UserAndVersionOfLine();
