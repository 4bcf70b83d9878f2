#pragma once
// The engine's one log: lines appended by category to
// "ombrelian_engine_logfile.txt" in the current directory. The file is opened
// on the first line that passes the category mask, never before, so a run
// that logs nothing leaves no file.
#include "common/TextFormat.h"

#include <cstdint>
#include <cstdio>
#include <string>

class FlightRecorder {
public:
    enum Category : std::int32_t { Errors = 1, SystemTrace = 16 };

    FlightRecorder();
    ~FlightRecorder();  // writes the end lines when the file was opened
    FlightRecorder(const FlightRecorder&) = delete;
    FlightRecorder& operator=(const FlightRecorder&) = delete;

    // Formats the text (at most 510 characters) and appends it as one line,
    // when categories share a bit with the mask.
    template <class... A>
    void Log(std::int32_t categories, std::string_view format, const A&... args) {
        if ((categories & m_mask) == 0)
            return;
        WriteLine(FormatTextLimited(kLineLimit, format, args...));
    }

    // Writes the end lines and closes the file, when it was opened; the
    // next line opens it again in the directory current then. An engine
    // started inside another program ends its log this way.
    void Close();

    void SetCategories(std::int32_t mask) { m_mask = mask; }
    std::int32_t GetCategories() const { return m_mask; }

private:
    static constexpr std::size_t kLineLimit = 510;

    void WriteLine(const std::string& line);
    bool Open();
    void WritePlain(const std::string& text);

    std::string m_fileName;
    std::FILE* m_file = nullptr;
    std::int32_t m_mask = -1;  // every category until the setting is read
};

// The log of the program, made on first use.
FlightRecorder& theFlightRecorder();
