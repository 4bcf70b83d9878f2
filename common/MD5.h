#pragma once
// The message digest of RFC 1321; the engine uses it only to make unique
// identifiers.
#include <cstdint>
#include <string>

struct MD5Context {
    uint32_t count[2];  // bit count, low word first
    uint32_t state[4];
    unsigned char buffer[64];
};

void MD5Init(MD5Context& context);
// A length of 0 or less does nothing.
void MD5Update(MD5Context& context, const void* bytes, int length);
void MD5Final(MD5Context& context, unsigned char digest[16]);

// The digest of text as 32 lower-case hexadecimal digits.
std::string MD5HexDigest(const std::string& text);
