#pragma once
// Processor faults as exceptions of the program. Every thread installs the
// translator first; a fault then throws a CStyleException on the faulting
// thread, which the top-level handlers report like any other failure. Its
// text says where the fault happened and, when the linker's map file lies
// beside the program (its path with ".map" appended), in which function.
#include <cstdint>
#include <string>

#include "common/BasicException.h"
#include "platform/FaultSignals.h"

using FaultRecord = platform::FaultRecord;

class CStyleException : public BasicException {
public:
    CStyleException(uint32_t code, const FaultRecord& record);
    CStyleException(const CStyleException& other) = default;

    // Builds the text afresh on each call (so the map file is read when the
    // message is shown, not when the fault happens).
    const char* what() const noexcept override;

    uint32_t GetCode() const { return m_code; }
    const FaultRecord& GetRecord() const { return m_record; }

    // The text for a fault, with the map file at mapPath.
    static std::string BuildText(uint32_t code, const FaultRecord& record, const std::string& mapPath);
    // The name and description of a code ("EXCEPTION_BREAKPOINT\nA ...").
    static std::string CodeText(uint32_t code);
    // "0x" and the address: 8 upper-case digits when it fits 32 bits, else 16.
    static std::string AddressText(uint64_t address);
    // The program's path with ".map" appended.
    static std::string MapFilePath();

private:
    int32_t m_code;
    FaultRecord m_record;
    mutable std::string m_text;
};

// Installs the translator for the calling thread.
void InstallStructuredExceptionTranslator();

struct MapFileLookupResult {
    std::string function = "NoClass::NoMethod";
    std::string object = "NoObject.obj";
    bool found = false;
    bool openFailed = false;
};

// The function and object file of the linker's map (its publics-by-value
// table) that contain a code address.
MapFileLookupResult MapFileLookup(const std::string& mapPath, uint64_t address);
