/*
 * Appends lines to a log file opened on demand, framing each session with start and end lines.
 * WriteLine goes through Open, which does nothing once the file is open.
 */
#include "common/FlightRecorder.h"

#include "common/Version.h"

FlightRecorder& theFlightRecorder() {
    static FlightRecorder recorder;
    return recorder;
}

FlightRecorder::FlightRecorder() : m_fileName("ombrelian_engine_logfile.txt") {}

FlightRecorder::~FlightRecorder() { Close(); }

void FlightRecorder::Close() {
    if (!m_file)
        return;
    // The end lines need the file still open; clearing the pointer afterwards makes a second Close
    // harmless and lets Open start a new session.
    WritePlain("");
    WritePlain("LOG ENDED " + MakeTimeUserVersionLine());
    std::fclose(m_file);
    m_file = nullptr;
}

void FlightRecorder::WritePlain(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), m_file);
    std::fputc('\n', m_file);
    // Flushed per line, so lines already logged survive a crash of the program.
    std::fflush(m_file);
}

bool FlightRecorder::Open() {
    if (m_file)
        return true;
    if (m_fileName.empty())
        return false;
    m_file = std::fopen(m_fileName.c_str(), "a+");
    if (!m_file)
        return false;  // the next line tries again
    WritePlain(std::string(52, '-'));
    WritePlain("LOG STARTED " + MakeTimeUserVersionLine());
    WritePlain("");
    return true;
}

void FlightRecorder::WriteLine(const std::string& line) {
    if (!Open())
        return;
    WritePlain(line);
}
