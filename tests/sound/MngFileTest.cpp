/*
 * Builds small music files byte by byte and checks that their script and wave table are read back,
 * and that parts reaching past the end are refused. Each test joins little-endian header fields,
 * table entries, a scrambled script and wave data, so it sets offsets and lengths itself. The
 * layout and refusal tests read the same bytes from memory and from a temporary file, and both
 * ways must give the same values or the same error text. The builders scramble with the
 * unscrambling function, which works because applying it twice restores the text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/File.h"
#include "sound/MngFile.h"
#include "sound/MusicScriptScrambling.h"
#include "support/TempDir.h"

namespace {

// Puts the low byte first whatever the machine's byte order: 28 becomes 1C 00 00 00.
std::string Uint32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

// The parameter is a copy, scrambled in place, so the caller keeps the plain text to compare with.
std::string Scrambled(std::string text) {
    UnscrambleMusicScript(text.data(), text.size());
    return text;
}

// Field 0, script offset, script length, wave entries, then the blocks.
std::string Header(std::uint32_t scriptOffset, std::uint32_t scriptLength) {
    // Three fields of 4 bytes make 12, so a script offset of 12 means the script follows the
    // header with no wave entries between.
    return Uint32(0) + Uint32(scriptOffset) + Uint32(scriptLength);
}

}  // namespace

TEST(MusicScriptScrambling, ScramblesWithAKeyAdvancingByAFixedStep) {
    // Zero bytes bring out the key by itself. Each byte is 0xC1 above the one before, modulo 256:
    // 0x5A + 0xC1 is 0x11B, kept as 0x1B.
    std::string zeros(4, '\0');
    UnscrambleMusicScript(zeros.data(), zeros.size());
    EXPECT_EQ(zeros, std::string("\x5A\x1B\xDC\x9D", 4));

    std::string bytes;
    // At 600 bytes the text outlasts the 256 values a one-byte key can take, so the key's wrapping
    // is covered too.
    for (int i = 0; i < 600; ++i)
        bytes += static_cast<char>(i * 7);
    std::string twice = bytes;
    UnscrambleMusicScript(twice.data(), twice.size());
    EXPECT_NE(twice, bytes);
    UnscrambleMusicScript(twice.data(), twice.size());
    EXPECT_EQ(twice, bytes);
}

TEST(MngFile, ReadsTheScriptAndTheWaveTable) {
    const std::string script = "Variable(x, 1)";
    // Two waves, the script block after them, then their data (3 and 0 bytes).
    const std::uint32_t scriptOffset = 12 + 16;
    // The script has 14 characters and starts at 28, so the first wave starts at 42.
    const std::uint32_t waveOffset = scriptOffset + static_cast<std::uint32_t>(script.size());
    const std::string bytes = Header(scriptOffset, static_cast<std::uint32_t>(script.size())) + Uint32(waveOffset) +
                              Uint32(3) + Uint32(waveOffset + 3) + Uint32(0) + Scrambled(script) + "abc";
    TempDir dir;
    dir.Write("music.mng", bytes);
    MngFile fromMemory = MngFile::InMemory(bytes);
    MngFile fromFile(dir / "music.mng");
    for (MngFile* file : {&fromMemory, &fromFile}) {
        EXPECT_EQ(file->GetScriptOffset(), scriptOffset);
        EXPECT_EQ(file->GetScriptLength(), script.size());
        EXPECT_EQ(file->ReadScript(), script);
        EXPECT_EQ(file->ReadWaveEntry(0).offset, waveOffset);
        EXPECT_EQ(file->ReadWaveEntry(0).size, 3u);
        // The second wave starts at 45, which is also the size of the file. An empty part exactly
        // at the end is accepted.
        EXPECT_EQ(file->ReadWaveEntry(1).offset, waveOffset + 3);
        EXPECT_EQ(file->ReadWaveEntry(1).size, 0u);
    }
}

TEST(MngFile, ScriptEndsAtItsLengthOrAZeroByte) {
    EXPECT_EQ(MngFile::InMemory(Header(12, 0)).ReadScript(), "");
    // The zero belongs to the plain text and is stored as 0xDC, so the end can be found only after
    // unscrambling.
    const std::string cut = Header(12, 5) + Scrambled(std::string("ab\0cd", 5));
    EXPECT_EQ(MngFile::InMemory(cut).ReadScript(), "ab");
}

TEST(MngFile, RefusesPartsPastTheEndOfTheFile) {
    const std::string wave = "wave";
    struct Case {
        const char* name;
        std::string bytes;
        // A table entry lies at 12 + 8 x index. For 0x1FFFFFFF that is 4294967300, which in 32
        // bits would wrap to 4 and seem to lie inside the file.
        std::uint32_t waveIndex;  // read after the script
        std::string error;
    };
    // The wave cases have an empty script that reads without error, so the refusal comes from the
    // table. Sums must not wrap: 20 + 4294967280 would become 4 in 32 bits, and 12 + 4294967295
    // would become 11.
    const Case cases[] = {
        {"short header", std::string(11, '\0'), 0,
         "MngFile::MngFile: the header (12 bytes) reaches past the end of the file (11 bytes)"},
        {"script length 0xFFFFFFFF", Header(12, 0xFFFFFFFFu) + "abcd", 0,
         "MngFile::ReadScript: the script block (offset 12, length 4294967295) reaches past the end of the "
         "file (16 bytes)"},
        {"script offset past the end", Header(13, 0), 0,
         "MngFile::ReadScript: the script block (offset 13, length 0) reaches past the end of the file "
         "(12 bytes)"},
        {"script one byte too long", Header(12, 2) + "a", 0,
         "MngFile::ReadScript: the script block (offset 12, length 2) reaches past the end of the file (13 "
         "bytes)"},
        {"table entry cut short", Header(12, 0) + Uint32(12), 0,
         "MngFile::ReadWaveEntry: the table entry of wave 0 (offset 12) reaches past the end of the file (16 "
         "bytes)"},
        {"entry far beyond", Header(12, 0), 0x1FFFFFFFu,
         "MngFile::ReadWaveEntry: the table entry of wave 536870911 (offset 4294967300) reaches past the end "
         "of the file (12 bytes)"},
        {"wave past the end", Header(20, 0) + Uint32(20) + Uint32(5) + wave, 0,
         "MngFile::ReadWaveEntry: wave 0 (offset 20, size 5) reaches past the end of the file (24 bytes)"},
        {"wave size wrapping", Header(20, 0) + Uint32(20) + Uint32(0xFFFFFFF0u) + wave, 0,
         "MngFile::ReadWaveEntry: wave 0 (offset 20, size 4294967280) reaches past the end of the file (24 "
         "bytes)"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.Write("cut.mng", c.bytes);
        for (bool inMemory : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (inMemory ? " in memory" : " on file"));
            try {
                // A short header is refused while the file is being constructed, before this
                // lambda runs, so construction has to stay inside the try as well.
                auto read = [&](MngFile&& file) {
                    file.ReadScript();
                    file.ReadWaveEntry(c.waveIndex);
                };
                if (inMemory)
                    read(MngFile::InMemory(c.bytes));
                else
                    read(MngFile(dir / "cut.mng"));
                // Reached only when nothing was thrown. Without it, a damaged file that was
                // accepted would pass unnoticed.
                ADD_FAILURE() << "read";
            } catch (const MngFile::MngException& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        }
    }
    // A file that cannot be opened is reported with the File class's own exception, not with
    // MngException.
    EXPECT_THROW(MngFile(dir / "missing.mng"), File::FileException);
}
