#pragma once
// Bytes from the kernel's random source.
#include <cstddef>

namespace platform {

// Fills count bytes; false only when the kernel gives none.
bool GetRandomBytes(void* bytes, std::size_t count);

// A new universally unique identifier: 16 random bytes.
void UuidCreate(unsigned char uuid[16]);

}  // namespace platform
