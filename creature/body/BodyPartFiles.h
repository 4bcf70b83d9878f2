#pragma once
// Where a body part's files are: the four-character token of the nearest
// existing file (part letter, genus-sex digit, age digit, variant letter) and
// the attachment tables read from the text files of the Body Data directory.
#include <cstdint>
#include <string>

namespace body_files {

constexpr int kFrameCount = 16;
// Bytes of the attachment tables: a limb's two points, the body's six
// joints, the head's five points, per frame.
constexpr int kLimbTableSize = kFrameCount * 4;
constexpr int kBodyTableSize = kFrameCount * 12;
constexpr int kHeadTableSize = kFrameCount * 10;

// The token of the part's nearest sprite (".C16" in Images), 0 when none.
std::uint32_t FindSpriteToken(int part, int genus, int sex, int age, int variant);
// The four characters of a token ("" for 0).
std::string TokenName(std::uint32_t token);
// The sprite file's path for a token.
std::string SpritePath(std::uint32_t token);

// Fills size bytes from the part's attachment file: decimal numbers read in
// order; entries past the file's last number repeat it (0 when nothing was
// read, or there is no file).
void ReadAttachments(int part, int genus, int sex, int age, int variant, std::uint8_t* table, int size);
// The same from text already in memory.
void ParseAttachments(const std::string& text, std::uint8_t* table, int size);

}  // namespace body_files
