/*
 * Turns a fault reported by the platform layer into a C++ exception whose text gives the fault's
 * name, its address and, where a map file is found, the function around it. The installed callback
 * throws with only the code and the record. The text is built later, each time what() is called,
 * from the code table, the record and a fresh scan of the map file named after the program. The
 * scan walks the map's symbol table and takes the last symbol at or below the fault's address.
 */
#include "common/CStyleException.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The text holds the symbolic name, a newline and then the explanation; CodeText's answer for an
// unlisted code has the same two-part shape.
struct CodeEntry {
    uint32_t code;
    const char* text;
};

const CodeEntry kCodes[] = {
    {0x40010005, "DBG_CONTROL_C\nShould only be raised for the benefit of a debugger."},
    {0x80000002,
     "EXCEPTION_DATATYPE_MISALIGNMENT\nThe thread attempted to read or write data that is misaligned on hardware "
     "that does not provide alignment.\nFor example, 16-bit values must be aligned on 2-byte boundaries, 32-bit "
     "values on 4-byte boundaries, and so on."},
    {0x80000003, "EXCEPTION_BREAKPOINT\nA breakpoint was encountered."},
    {0x80000004,
     "EXCEPTION_SINGLE_STEP\nA trace trap or other single-instruction mechanism signaled that one instruction has "
     "been executed."},
    {0xC0000005,
     "EXCEPTION_ACCESS_VIOLATION\nThe thread attempted to read from or write to a virtual address for which it does "
     "not have the appropriate access."},
    {0xC0000006,
     "EXCEPTION_IN_PAGE_ERROR\nThe thread tried to access a page that was not present, and the system was unable to "
     "load the page. For example, this exception might occur if a network connection is lost while running a "
     "program over the network."},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION\nThe thread tried to execute an invalid instruction."},
    {0xC0000025,
     "EXCEPTION_NONCONTINUABLE_EXCEPTION\nThe thread attempted to continue execution after a noncontinuable "
     "exception occurred."},
    {0xC0000026,
     "EXCEPTION_INVALID_DISPOSITION\nAn exception handler returned an invalid disposition to the exception "
     "dispatcher. Programmers using a high-level language such as C should never encounter this exception."},
    {0xC000008C,
     "EXCEPTION_ARRAY_BOUNDS_EXCEEDED\nThe thread attempted to access an array element that is out of bounds, and "
     "the underlying hardware supports bounds checking."},
    {0xC000008D,
     "EXCEPTION_FLT_DENORMAL_OPERAND\nOne of the operands in a floating-point operation is denormal.\nA denormal "
     "value is one that is too small to represent as a standard floating-point value."},
    {0xC000008E,
     "EXCEPTION_FLT_DIVIDE_BY_ZERO\nThe thread attempted to divide a floating-point value by a floating-point "
     "divisor of zero."},
    {0xC000008F,
     "EXCEPTION_FLT_INEXACT_RESULT\nThe result of a floating-point operation cannot be represented exactly as a "
     "decimal fraction."},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION\nUnusual floating-point exception."},
    {0xC0000091,
     "EXCEPTION_FLT_OVERFLOW\nThe exponent of a floating-point operation is greater than the magnitude allowed by "
     "the corresponding type."},
    {0xC0000092,
     "EXCEPTION_FLT_STACK_CHECK\nThe stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093,
     "EXCEPTION_FLT_UNDERFLOW\nThe exponent of a floating-point operation is less than the magnitude allowed by the "
     "corresponding type."},
    {0xC0000094,
     "EXCEPTION_INT_DIVIDE_BY_ZERO\nThe thread attempted to divide an integer value by an integer divisor of zero."},
    {0xC0000095,
     "EXCEPTION_INT_OVERFLOW\nThe result of an integer operation caused a carry out of the most significant bit of "
     "the result."},
    {0xC0000096,
     "EXCEPTION_PRIV_INSTRUCTION\nThe thread attempted to execute an instruction whose operation is not allowed in "
     "the current machine mode."},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW\nThe thread used up its stack."},
};

// Leaves only by the throw, so the platform code that calls it does not get control back by a
// return.
[[noreturn]] void ThrowCStyleException(const platform::FaultRecord& record) {
    throw CStyleException(record.code, record);
}

// Splits at runs of whitespace, so column padding and a trailing carriage return disappear. A
// blank line gives an empty vector, which callers must rule out before indexing.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Takes bare hex digits only, without prefix or sign. Sixteen digits are the most that 64 bits
// hold, so the sum cannot overflow. "1A" gives 1, then 1 * 16 + 10 = 26. After a bad digit, value
// holds a partial result and must not be used.
bool ParseHex(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 16)
        return false;
    value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    return true;
}

// "?Method@Class@@..." is Class::Method; "?Function@@..." is Function; any
// other symbol stays as it is.
std::string Undecorate(const std::string& symbol) {
    if (symbol.empty() || symbol[0] != '?')
        return symbol;
    const std::string name = symbol.substr(1);
    const size_t at = name.find('@');
    if (at == std::string::npos)
        return name;
    // Two @ in a row close the name with no class between them: "?Main@@YAH" gives "Main".
    if (at + 1 < name.size() && name[at + 1] == '@')
        return name.substr(0, at);
    // "?Load@World@@QAE" has its first @ at 4 and the next at 10, so the class is the 5 characters
    // from 5 on and the result is "World::Load". With nested scopes only the innermost one is
    // kept.
    const size_t classEnd = name.find('@', at + 1);
    const std::string className =
        name.substr(at + 1, classEnd == std::string::npos ? std::string::npos : classEnd - at - 1);
    return className + "::" + name.substr(0, at);
}

}  // namespace

// The code is stored signed, so 0xC0000005 is held as a negative number; what() casts it back to
// unsigned before the table is searched.
CStyleException::CStyleException(uint32_t code, const FaultRecord& record)
    : m_code(static_cast<int32_t>(code)), m_record(record) {}

// Pads to 8 digits up to 32 bits and to 16 above: 0x401000 becomes "0x00401000". The longest text
// needs 19 bytes with its terminator, which the buffer holds.
std::string CStyleException::AddressText(uint64_t address) {
    char buffer[24];
    if (address <= 0xFFFFFFFFull)
        std::snprintf(buffer, sizeof buffer, "0x%08llX", static_cast<unsigned long long>(address));
    else
        std::snprintf(buffer, sizeof buffer, "0x%016llX", static_cast<unsigned long long>(address));
    return buffer;
}

std::string CStyleException::CodeText(uint32_t code) {
    for (const CodeEntry& entry : kCodes) {
        if (entry.code == code)
            return entry.text;
    }
    // An unlisted code is shown in decimal.
    return std::to_string(code) + "\nUnknown type.";
}

// The suffix is added to the whole program path, not put in place of an extension: "game.exe"
// looks for "game.exe.map". An empty result makes BuildText report that there is no map.
std::string CStyleException::MapFilePath() {
    const std::string program = platform::GetProgramPath();
    return program.empty() ? std::string() : program + ".map";
}

std::string CStyleException::BuildText(uint32_t code, const FaultRecord& record, const std::string& mapPath) {
    std::string text = "CSE0001: Caught C-style structured exception at " + AddressText(record.address) + "\n\n";
    text += CodeText(code);
    if (code == platform::kFaultAccessViolation) {
        // For an access violation the first parameter tells the kind of access and the second the
        // address that was touched, which differs from record.address, where the fault was raised.
        const uintptr_t kind = record.parameters[0];
        text += "\nAttempt was to ";
        text += kind == 0 ? "read from" : kind == 1 ? "write to" : "unknown";
        text += " address " + AddressText(record.parameters[1]);
    }
    text += "\n\n";

    // With the error_code overload a failed file check does not throw; it counts as no map file.
    std::error_code error;
    if (mapPath.empty() || !std::filesystem::exists(mapPath, error)) {
        text += "No map file available";
        return text;
    }
    const MapFileLookupResult where = MapFileLookup(mapPath, record.address);
    // Tested before found, which is also false when the file could not be opened.
    if (where.openFailed)
        text += "Error opening map file";
    else if (where.found)
        text += "Contained in: \"" + where.function + "\" in " + where.object + "\n";
    else
        text += "Function not found in map file";
    return text;
}

// Building the text allocates and reads a file, so it can throw; the literal in the handler needs
// neither and keeps the noexcept promise. Otherwise the pointer refers to m_text and holds only
// until the next what() on this object or its destruction.
const char* CStyleException::what() const noexcept {
    try {
        m_text = BuildText(static_cast<uint32_t>(m_code), m_record, MapFilePath());
    } catch (...) {
        return "CSE0001: Caught C-style structured exception";
    }
    return m_text.c_str();
}

void InstallStructuredExceptionTranslator() { platform::InstallFaultHandlers(ThrowCStyleException); }

// Relies on the symbols being listed by rising address. With symbols at 1000, 1040 and 1080,
// address 1050 makes 1000 and then 1040 the candidate, and 1080 ends the search with 1040 as the
// answer.
MapFileLookupResult MapFileLookup(const std::string& mapPath, uint64_t address) {
    MapFileLookupResult result;
    std::ifstream in(mapPath);
    if (!in) {
        result.openFailed = true;
        return result;
    }
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = Words(line);
        if (!words.empty() && words[0] == "Address") {
            inTable = true;
            break;
        }
    }
    // Also consumes the line after the heading row, before the symbols are read.
    if (!inTable || !std::getline(in, line))
        return result;

    std::string candidateSymbol, candidateObject;
    bool haveCandidate = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> words = Words(line);
        // The symbol table is over. As found stays false, BuildText prints its not-found message
        // and not these filler names.
        if (!words.empty() && words[0] == "FIXUPS:") {
            result.function = "PassedEndOfMap::NoFunction";
            result.object = "NoObject.obj";
            result.found = false;
            return result;
        }
        // Blank lines, section titles and the entry-point line lack the
        // symbol and its address: skipped.
        uint64_t symbolAddress;
        if (words.size() < 3 || !ParseHex(words[2], symbolAddress))
            continue;
        // Among symbols sharing one address the last listed wins. The object is taken from the
        // last word because the number of columns before it may vary.
        if (symbolAddress <= address) {
            candidateSymbol = words[1];
            candidateObject = words.back();
            haveCandidate = true;
        } else {
            if (haveCandidate) {
                result.function = Undecorate(candidateSymbol);
                result.object = candidateObject;
            }
            result.found = true;
            return result;
        }
    }
    // The file ended before a symbol above the address.
    return MapFileLookupResult{};
}
