#pragma once
// Reads one untrusted input as a body attachment file into the largest
// table. Shared by the fuzz target and the test that reads every kept input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "creature/body/BodyPartFiles.h"

namespace body_attachments_fuzz {

// A byte placed one past the table; the reader must leave it as it was.
constexpr std::uint8_t kGuard = 0xA5;

// Answers "" when the reader wrote inside the table only, else the fault.
inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::uint8_t table[body_files::kBodyTableSize + 1];
    table[body_files::kBodyTableSize] = kGuard;
    body_files::ParseAttachments(text, table, body_files::kBodyTableSize);
    return table[body_files::kBodyTableSize] == kGuard ? std::string() : "wrote past the table";
}

}  // namespace body_attachments_fuzz
