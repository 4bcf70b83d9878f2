// ombtool mng pack|dump|tokens|eval, run as the separate program it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sound/MusicScriptScrambling.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"
#include "support/WaveWriter.h"

namespace {

using Result = ombtool_run::Result;

// Puts the lowest byte first, as a music file stores its numbers: 12 becomes 0C 00 00 00.
std::string Uint32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
    return out;
}

class MngCommand : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& content) { m_dir.Write(name, content); }
    std::string Read(const std::string& name) { return m_dir.Read(name); }

    // Runs "ombtool mng ARGS" (no argument holds a quote) in the test's folder.
    Result Run(const std::string& args) {
        return ombtool_run::Run("mng " + args, ombtool_run::Options().In(m_dir.path()));
    }

    Result Tokens(const std::string& text) {
        Write("script.txt", text);
        return Run("tokens script.txt");
    }

    TempDir m_dir;
};

}  // namespace

TEST_F(MngCommand, TokensListsTypeTextAndNumber) {
    struct Case {
        std::string text, out;
    };
    // Only a Number has a third column, its value. In 1.2.3 the second point makes 1.2 Invalid,
    // and reading goes on at that point. A comment runs on past a lone line feed, swallowing
    // Track, and ends at CR LF. The backslash and the bytes after it print as \x and two capital
    // hex digits. The NUL case needs its explicit length of 3, since a plain literal would stop at
    // the NUL; the scan itself ends there, so the last brace is not listed.
    const Case cases[] = {
        {"Volume=-0.5", "Word\tVolume\nEqualsSign\t=\nNumber\t-0.5\t-0.5\nEnd\t\n"},
        {"1.2.3", "Invalid\t1.2\nInvalid\t.\nNumber\t3\t3\nEnd\t\n"},
        {"a_b_c", "QualifiedWord\ta_b\nInvalid\t_\nWord\tc\nEnd\t\n"},
        {"// x\nTrack", "End\t\n"},
        {"// x\r\nTrack", "Word\tTrack\nEnd\t\n"},
        {"\\\r\x7F\xC3", "Invalid\t\\x5C\nInvalid\t\\x0D\nInvalid\t\\x7F\nInvalid\t\\xC3\nEnd\t\n"},
        {std::string("{\0}", 3), "OpenBrace\t{\nEnd\t\n"},
    };
    for (const Case& c : cases) {
        const Result r = Tokens(c.text);
        EXPECT_EQ(r.status, 0) << c.text;
        EXPECT_EQ(r.out, c.out) << c.text;
    }
    EXPECT_EQ(Run("tokens missing.txt").err, "error: missing.txt is missing\n");
    EXPECT_EQ(Run("tokens").status, 2);
}

TEST_F(MngCommand, EvalPrintsTheVariablesAfterEachTick) {
    // Mod takes the sign of its divisor: Mod(-1, 4) is 3 and Mod(5, -3) is -1. Div rounds down, so
    // Div(-1, 4) is -1, and a zero divisor gives 0. The block assigns in order, so i adds the new
    // a and b to 2. The comment line must end in CR LF, or it would swallow the Initialise block.
    Write("ops.txt",
          "Variable(a, 0) Variable(b, 0) Variable(c, 0) Variable(d, 0) Variable(e, 0) Variable(f, 0)\r\n"
          "Variable(g, 0) Variable(h, 0) Variable(i, 0)\r\n"
          "// one block of the operators' edge cases\r\n"
          "Initialise { a = Mod(-1, 4) b = Mod(5, -3) c = Mod(7, 0) d = Div(7, 0) e = Divide(7, 0)\n"
          "  f = Div(-1, 4) g = SineWave(1, 4) h = CosineWave(0, 4) i = Add(a, b) }");
    Result r = Run("eval ops.txt 0");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 3 -1 0 0 0 -1 1 1 2\n");

    // Seed 1 draws 41 and then 18467. Initialise draws r before the step 0 line; Update first runs
    // at step 1 and fills s. Without --seed the numbers are those of seed 1.
    Write("random.txt",
          "Variable(r, 0) Variable(s, 0) Initialise { r = Random(0, 32767) } Update { s = Random(0, 32767) }");
    EXPECT_EQ(Run("eval --seed 1 random.txt 1").out, "0 41 0\n1 41 18467\n");
    EXPECT_EQ(Run("eval random.txt 1").out, "0 41 0\n1 41 18467\n");
    EXPECT_NE(Run("eval --seed 2 random.txt 1").out, "0 41 0\n1 41 18467\n");

    // Runs at step 1, then once on each step whose time + 0.05 first reaches
    // 2, 4 and 6 (the clock adds 0.05 as a 32-bit float).
    Write("rate.txt", "Variable(n, 0) Variable(t, 0) UpdateRate(2) Update { n = Add(n, 1) }");
    r = Run("eval rate.txt 125");
    ASSERT_EQ(r.status, 0);
    std::string expected;
    for (int step = 0; step <= 125; ++step) {
        // Each comparison adds 1 once its step is reached, so step 79 expects 2 runs and step 80
        // expects 3. The last run falls at 119, where exact arithmetic would give 120, because the
        // rounding of the repeated float addition has built up. The closing 0 is t, which the
        // script does not assign.
        const int runs = (step >= 1) + (step >= 40) + (step >= 80) + (step >= 119);
        expected += std::to_string(step) + " " + std::to_string(runs) + " 0\n";
    }
    EXPECT_EQ(r.out, expected);

    struct Failure {
        std::string text, out;
    };
    // Columns count from 1: "Variable(x, 1)" fills 14, the space is 15 and Track stands at 16.
    // When the script runs out, the place is one past its last character, 30 for a text of 29.
    const Failure failures[] = {
        {"Variable(Tempo, Other)", "line 1, column 17: the script cannot go on at Word \"Other\""},
        // The parser refuses the unknown y on reading past it.
        {"Variable(x, 1)\nUpdate {\n  x = y\n}", "line 4, column 1: the script cannot go on at CloseBrace \"}\""},
        {"Variable(x, 1) Track(a) { }", "line 1, column 16: the script cannot go on at Word \"Track\""},
        {"Variable(x, 1) Update { x = 2", "line 1, column 30: the script ends where more was expected"},
    };
    for (const Failure& f : failures) {
        Write("bad.txt", f.text);
        r = Run("eval bad.txt 3");
        EXPECT_EQ(r.status, 1) << f.text;
        EXPECT_EQ(r.out, "") << f.text;
        EXPECT_EQ(r.err, "error: bad.txt: " + f.out + "\n") << f.text;
    }
    for (const char* usage : {"eval rate.txt", "eval rate.txt -1", "eval --seed x rate.txt 1", "eval rate.txt 1 2"})
        EXPECT_EQ(Run(usage).status, 2) << usage;
}

TEST_F(MngCommand, PackWritesTheTableInNameOrderAndDumpGivesItBack) {
    // The names a and A count as one wave, so the table gets three entries. The files below come
    // in another order and match by base name, whatever their folder or case.
    const std::string script = "Voice { Wave(a) } Voice { Wave(B) Wave ( A ) }\r\n  Wave(c) Wave a";
    Write("script.txt", script);
    // Each stored wave is its file less the first 16 bytes: 28 header bytes
    // and its samples.
    const std::string a = ConstantWave(1, 1), b = ConstantWave(2, 2), c = ConstantWave(3, 3);
    Write("w/a.wav", a);
    Write("b.WAV", b);
    Write("c.wav", c);
    Result r = Run("pack script.txt c.wav w/a.wav b.WAV music.mng");
    ASSERT_EQ(r.status, 0) << r.err;
    // Three header words of 4 bytes, then an offset and a size for each wave, 8 bytes together:
    // the script starts at 36.
    const std::uint32_t scriptOffset = 12 + 3 * 8;
    const std::uint32_t waves = scriptOffset + static_cast<std::uint32_t>(script.size());
    const std::string packed = Read("music.mng");
    EXPECT_EQ(packed.substr(0, scriptOffset), Uint32(3) + Uint32(scriptOffset) + Uint32(script.size()) + Uint32(waves) +
                                                  Uint32(30) + Uint32(waves + 30) + Uint32(32) + Uint32(waves + 62) +
                                                  Uint32(34));
    // The script is stored scrambled; the waves follow without their first 16 bytes.
    EXPECT_NE(packed.substr(scriptOffset, script.size()), script);
    EXPECT_EQ(packed.substr(waves), a.substr(16) + b.substr(16) + c.substr(16));

    r = Run("dump music.mng");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "script 36 " + std::to_string(script.size()) + "\nwave 0 a " + std::to_string(waves) +
                         " 30\nwave 1 B " + std::to_string(waves + 30) + " 32\nwave 2 c " + std::to_string(waves + 62) +
                         " 34\ntext\n" + script);

    // A file whose script block is empty.
    Write("empty.mng", Uint32(0) + Uint32(12) + Uint32(0));
    EXPECT_EQ(Run("dump empty.mng").out, "script 12 0\ntext\n");
}

TEST_F(MngCommand, PackRefusesWavesThatDoNotMatchTheNames) {
    Write("script.txt", "Wave(a) Wave(b)");
    for (const char* name : {"a.wav", "A.Wav", "b.wav", "c.wav"})
        Write(name, ConstantWave(0, 1));
    Write("notwav.wav", "RIFF....WAVEdata");
    struct Case {
        std::string args, err;
    };
    // A file that is absent or no WAV is reported as such although the script names no wave for
    // it, so that error comes before any about names. notwav.wav fails at its last four bytes.
    const Case cases[] = {
        {"script.txt a.wav out.mng", "error: the wave b has no WAV file\n"},
        {"script.txt a.wav A.Wav b.wav out.mng", "error: the wave a is matched by both a.wav and A.Wav\n"},
        {"script.txt a.wav b.wav c.wav out.mng", "error: c.wav: the script names no wave c\n"},
        {"script.txt a.wav b.wav notwav.wav out.mng",
         "error: notwav.wav: not a WAV file (it must begin \"RIFF\", 4 bytes, \"WAVE\", \"fmt \")\n"},
        {"script.txt a.wav missing.wav out.mng", "error: missing.wav is missing\n"},
        {"missing.txt out.mng", "error: missing.txt is missing\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run("pack " + c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_FALSE(m_dir.Exists("out.mng")) << c.args;
    }
    EXPECT_EQ(Run("pack script.txt").status, 2);
}

TEST_F(MngCommand, DumpRefusesPartsPastTheEndOfTheFile) {
    std::string wave = "Wave(a)";
    // Applied to plain text, the unscrambling yields the scrambled form: the same call works both
    // ways, and dump reads these bytes as "Wave(a)" again.
    UnscrambleMusicScript(wave.data(), wave.size());
    struct Case {
        std::string bytes, err;
    };
    // In 32 bits 12 + 4294967295 would wrap to 11 and seem to fit, so the sum has to be taken
    // wider. The fourth file has 19 bytes, and its table entry would end at 20; in the fifth, wave
    // 0 would end at 28 of 27. Both headers give a count of 0, yet wave 0 is looked for, since the
    // waves are taken from the script.
    const Case cases[] = {
        {Uint32(0) + Uint32(12) + Uint32(0xFFFFFFFFu),
         "the script block (offset 12, length 4294967295) reaches past the end of the file (12 bytes)"},
        {Uint32(0) + Uint32(13) + Uint32(0), "the script block (offset 13, length 0) reaches past the end"},
        {Uint32(0) + Uint32(12), "the header (12 bytes) reaches past the end of the file (8 bytes)"},
        // The script names one wave; its table entry, or its data, is cut short.
        {Uint32(0) + Uint32(12) + Uint32(7) + wave, "the table entry of wave 0 (offset 12)"},
        {Uint32(0) + Uint32(20) + Uint32(7) + Uint32(20) + Uint32(8) + wave,
         "wave 0 (offset 20, size 8) reaches past the end of the file (27 bytes)"},
    };
    for (const Case& c : cases) {
        Write("bad.mng", c.bytes);
        const Result r = Run("dump bad.mng");
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("error: bad.mng is not a music file: ", 0), 0u) << r.err;
    }
    Write("empty.mng", "");
    EXPECT_EQ(Run("dump empty.mng").err, "error: empty.mng is empty\n");
}
