#pragma once
// Short random texts that must never collide between worlds and machines:
// four groups of five characters of "abcdefghjklmnpqrstuvwxyz23456789",
// joined by "-", from an MD5 digest over everything that differs from one
// moment, machine, user and world to another.
#include <cstdint>
#include <string>
#include <string_view>

// What the running engine adds to the digest. The application installs a
// provider once it runs; until then every value is 0.
struct UniqueIdentifierState {
    int32_t agentCount = 0;
    int32_t applicationTicks = 0;
    int32_t worldTicks = 0;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    float mouseVelocityX = 0.0f;
    float mouseVelocityY = 0.0f;
    float tickRateFactor = 0.0f;
};
using UniqueIdentifierStateProvider = UniqueIdentifierState (*)();
void SetUniqueIdentifierStateProvider(UniqueIdentifierStateProvider provider);

// A new identifier with the two texts mixed into the digest. Advances the
// shared random generator (main thread only).
std::string GenerateUniqueIdentifier(const std::string& text1, const std::string& text2);
// The same, appended to out (no text of its own is made).
void AppendUniqueIdentifier(std::string& out, const std::string& text1, const std::string& text2);

// The text form of a 16-byte digest: each little-endian word gives five
// characters, the alphabet's index being the word modulo 31, then the word
// shifted right by 5 bits.
std::string FormatUniqueIdentifier(const unsigned char digest[16]);

// Whether text has the form of an identifier: four groups of five
// characters of the alphabet, joined by "-".
bool IsUniqueIdentifierForm(std::string_view text);
