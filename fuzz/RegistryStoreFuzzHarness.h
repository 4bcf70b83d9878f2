#pragma once
// Writes one untrusted input as a registry store file, reads values from
// it, then writes values (one taken from the input, escapes and all) and
// reads them back. Shared by the fuzz target and the test that reads every
// kept input.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/RegistryStore.h"

namespace registry_store_fuzz {

// Longest part of the input written back as a value.
constexpr std::size_t kMaxValue = 64;
constexpr std::uint32_t kNumber = 7;

// Answers "" when every value written read back the same, else the fault.
inline std::string ReadInput(const std::string& path, const unsigned char* data, std::size_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::RegistryStore store(path);
    const std::string key = "Software\\Quenlore Technology\\Fuzz";
    std::string text;
    std::uint32_t number = 0;
    for (const char* name : {"A", "Name", "x"}) {
        store.ReadString(key, name, text);
        store.ReadDword(key, name, number);
    }
    const std::string value(reinterpret_cast<const char*>(data), size < kMaxValue ? size : kMaxValue);
    if (!store.WriteString(key, "Name", value))
        return "the string was not written";
    std::string back;
    if (!store.ReadString(key, "Name", back) || back != value)
        return "the string read back as \"" + back + "\"";
    if (!store.WriteDword(key, "A", kNumber) || !store.ReadDword(key, "A", number) || number != kNumber)
        return "the number did not read back";
    return std::string();
}

}  // namespace registry_store_fuzz
