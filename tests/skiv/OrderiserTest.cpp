// The compiler against the registered dictionary and the demo game's
// catalogue texts: exact byte layouts, source maps and compile errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/Catalogue.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/SKIVDescription.h"

namespace {

// Little-endian byte builder for expected layouts.
struct Bytes {
    // Expected bytes in the order they were appended; the functions below return *this so that a
    // whole layout can be written as one chained expression.
    std::vector<unsigned char> b;
    // Appends the low 16 bits, low byte first, and drops anything above them: 26 becomes 1a 00.
    // Opcodes, operand tags, comparison codes and ids are all written this way.
    Bytes& u16(unsigned v) {
        b.push_back(v & 0xFF);
        b.push_back((v >> 8) & 0xFF);
        return *this;
    }
    // Four bytes, lowest first. Negative integers are passed as their two's complement, so -5 is
    // given as 0xFFFFFFFB and becomes fb ff ff ff.
    Bytes& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // Copies the float's bit pattern instead of converting its value: 2.5f is 0x40200000 and is
    // appended as 00 00 20 40. memcpy does this without breaking the aliasing rules.
    Bytes& f32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    // Appends the values as they are, with no terminator, count or padding, so a case has to spell
    // out the zero and pad bytes it expects.
    Bytes& raw(std::initializer_list<unsigned> values) {
        for (unsigned v : values)
            b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
};

// Two digits a byte, high half first, so that a mismatch is printed by gtest as two readable
// strings: the bytes 17, 0 give "1100".
std::string Hex(const std::vector<unsigned char>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// These helpers ask the dictionary for ids, so the expected layouts do not depend on how it
// numbers its entries. The result is dereferenced unchecked: the name must be registered, and
// RegisterTables must have run. There is one helper for each table because a word such as ATTR can
// be in more than one, with an entry in each.
int Command(const char* name) { return SKIVDescription::FindCommand(name)->GetId(); }
int IntegerRV(const char* name) { return SKIVDescription::FindIntegerRV(name)->GetId(); }
int FloatRV(const char* name) { return SKIVDescription::FindFloatRV(name)->GetId(); }
int StringRV(const char* name) { return SKIVDescription::FindStringRV(name)->GetId(); }
int AgentRV(const char* name) { return SKIVDescription::FindAgentRV(name)->GetId(); }
int Variable(const char* name) { return SKIVDescription::FindVariable(name)->GetId(); }

class OrderiserTest : public ::testing::Test {
protected:
    // The dictionary has to be registered before anything is compiled or looked up. The error
    // tests compare full message texts, so the demo texts are read unless the process already
    // holds the compiler's tag.
    static void SetUpTestSuite() {
        SKIVDescription::RegisterTables();
        if (!theCatalogue().TagPresent("orderiser"))
            theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    }

    // Compiles and answers the code; fails the test on a compile error.
    std::vector<unsigned char> Code(const std::string& source) {
        // The failure is recorded without stopping the test, and the empty vector returned cannot
        // be mistaken for a script, since even an empty source compiles to the two bytes of STOP.
        std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
        if (!script) {
            ADD_FAILURE() << "\"" << source << "\" failed at " << orderiser.GetErrorPosition() << ": "
                          << orderiser.GetErrorText();
            return {};
        }
        return std::vector<unsigned char>(script->GetCode(), script->GetCode() + script->GetCodeLength());
    }

    // gtest builds a new fixture for each test, so tests do not share this compiler. Within a test
    // it is reused from case to case, after failures too, and so must carry nothing over but its
    // last error.
    Orderiser orderiser;
};

// Follows one block through the compiler. A false condition jumps to 26, the ELSE opcode; a true
// one runs on into the implicit GOTO at 20, which jumps to 34, past the ENDI. The target stored
// with ELSE is 32, the ENDI itself.
TEST_F(OrderiserTest, WorkedExampleBytesAndSourceMap) {
    const std::string source = "DOIF VA00 EQ 1\n  ELSE\nENDI\n";
    std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
    ASSERT_TRUE(script) << orderiser.GetErrorText();
    const std::vector<unsigned char> expected = {
        0,  0,        // DOIF
        26, 0, 0, 0,  // target: the ELSE opcode
        3,  0,        // tag variable
        0,  0,        // VA00
        1,  0,        // EQ
        0,  0,        // tag integer literal
        1,  0, 0, 0,  // 1
        0,  0,        // end of condition
        16, 0,        // implicit GOTO
        34, 0, 0, 0,  // after ENDI
        2,  0,        // ELSE
        32, 0, 0, 0,  // the ENDI opcode
        3,  0,        // ENDI
        17, 0,        // STOP
    };
    EXPECT_EQ(Hex(std::vector<unsigned char>(script->GetCode(), script->GetCode() + script->GetCodeLength())),
              Hex(expected));
    // Keys are code offsets, values are positions in the source. ELSE, at position 17, is entered
    // at 20, where its implicit GOTO starts, and not at 26, where its opcode is. The STOP added at
    // the end has no entry.
    const std::map<std::int32_t, std::int32_t> map = {{0, 0}, {20, 17}, {32, 22}};
    EXPECT_EQ(script->GetDebugInfo()->GetMap(), map);
    EXPECT_EQ(script->GetDebugInfo()->GetSource(), source);
    // Offset 25 is the last byte of the GOTO's target. The lookup takes the nearest entry at or
    // before it, 20, and so answers the position of ELSE.
    EXPECT_EQ(script->GetDebugInfo()->GetSourcePos(25), 17);
    // A newly compiled script is unlocked and has the default classifier; setting either is left
    // to the user of the script.
    EXPECT_EQ(script->GetLockCount(), 0);
    EXPECT_EQ(script->GetClassifier(), Classifier());
}

// Whitespace and comments give neither code nor map entries, but the closing STOP is still added.
TEST_F(OrderiserTest, EmptyScriptIsStopAlone) {
    for (const char* source : {"", "  \n\t", "* only a comment"}) {
        std::unique_ptr<MacroScript> script(orderiser.Compile(source));
        ASSERT_TRUE(script) << source;
        EXPECT_EQ(Hex(std::vector<unsigned char>(script->GetCode(), script->GetCode() + script->GetCodeLength())),
                  "1100");
        EXPECT_TRUE(script->GetDebugInfo()->GetMap().empty());
    }
}

TEST_F(OrderiserTest, OperandLayouts) {
    // An operand that may take several forms starts with a tag: 0 integer, 1 float, 2 string, 3
    // variable, 4 integer function, 5 string function, 6 agent function, 7 float function. Places
    // that allow one form have no tag, such as the variable set by SETV, jump targets and the
    // count of a byte string.
    const int stop = 17;
    // The source doubles as the name of the case in a failure message.
    struct Case {
        const char* source;
        Bytes expected;
    };
    // Jump targets count from the start of the code. In the last case DOIF is at 0, ELIF at 28,
    // ELSE at 56, ENDI at 62 and STOP at 64: the failed conditions lead to 28 and 56, and both
    // implicit GOTOs to 64. In conditions, 1 and 2 mean equal and not equal between two operands,
    // but AND and OR after a comparison, where 0 ends the condition; position alone tells them
    // apart.
    const Case cases[] = {
        // Strings: n+2 bytes for even n, n+1 for odd n.
        {"outs \"ab\"", Bytes().u16(Command("OUTS")).u16(2).raw({'a', 'b', 0, 0}).u16(stop)},
        {"outs \"abc\"", Bytes().u16(Command("OUTS")).u16(2).raw({'a', 'b', 'c', 0}).u16(stop)},
        {"outs \"\"", Bytes().u16(Command("OUTS")).u16(2).raw({0, 0}).u16(stop)},
        // A string ends at an escaped zero, as every reader sees it.
        {"outs \"a\\0bc\"", Bytes().u16(Command("OUTS")).u16(2).raw({'a', 0}).u16(stop)},
        // Byte strings: count, values, a pad byte when the count is odd.
        {"anim [1 2 255]", Bytes().u16(Command("ANIM")).u32(3).raw({1, 2, 255, 0}).u16(stop)},
        {"anim [7 8]", Bytes().u16(Command("ANIM")).u32(2).raw({7, 8}).u16(stop)},
        {"anim []", Bytes().u16(Command("ANIM")).u32(0).u16(stop)},
        // The i32 after SETV VA01 lies at offset 6, two past a multiple of 4.
        {"setv va01 -5", Bytes().u16(Command("SETV")).u16(Variable("VA01")).u16(0).u32(0xFFFFFFFB).u16(stop)},
        {"setv va00 2.5", Bytes().u16(Command("SETV")).u16(0).u16(1).f32(2.5f).u16(stop)},
        // A name that is a command and a function is the function inside an operand.
        {"setv va00 attr", Bytes().u16(Command("SETV")).u16(0).u16(4).u16(IntegerRV("ATTR")).u16(stop)},
        // ... and the same word, in any case, is the command again at the next statement.
        {"attr ATTR Attr 1",
         Bytes().u16(Command("ATTR")).u16(4).u16(IntegerRV("ATTR")).u16(Command("ATTR")).u16(0).u32(1).u16(stop)},
        // Numeric operands look for a float function first, functions nest.
        {"setv va00 itof ftoi 1.5", Bytes()
                                        .u16(Command("SETV"))
                                        .u16(0)
                                        .u16(7)
                                        .u16(FloatRV("ITOF"))
                                        .u16(4)
                                        .u16(IntegerRV("FTOI"))
                                        .u16(1)
                                        .f32(1.5f)
                                        .u16(stop)},
        {"targ ownr", Bytes().u16(Command("TARG")).u16(6).u16(AgentRV("OWNR")).u16(stop)},
        {"targ va02", Bytes().u16(Command("TARG")).u16(3).u16(Variable("VA02")).u16(stop)},
        {"outs vtos 3", Bytes().u16(Command("OUTS")).u16(5).u16(StringRV("VTOS")).u16(0).u32(3).u16(stop)},
        // A sub-command: its position in the head's sub-table, then its operands.
        {"mesg writ ownr 5", Bytes().u16(Command("MESG")).u16(0).u16(6).u16(AgentRV("OWNR")).u16(0).u32(5).u16(stop)},
        // Three comparisons joined by AND then OR; a string on the left takes a string on the right.
        {"loop untl 1 = 2 and \"a\" ne va00 or ownr <> null", Bytes()
                                                                  .u16(11)
                                                                  .u16(12)
                                                                  .u16(0)
                                                                  .u32(1)
                                                                  .u16(1)
                                                                  .u16(0)
                                                                  .u32(2)
                                                                  .u16(1)
                                                                  .u16(2)
                                                                  .raw({'a', 0})
                                                                  .u16(2)
                                                                  .u16(3)
                                                                  .u16(0)
                                                                  .u16(2)
                                                                  .u16(6)
                                                                  .u16(AgentRV("OWNR"))
                                                                  .u16(2)
                                                                  .u16(6)
                                                                  .u16(AgentRV("NULL"))
                                                                  .u16(0)
                                                                  .u16(stop)},
        // Any token's text at the start of a statement is looked up as a command.
        {"\"stop\"", Bytes().u16(stop).u16(stop)},
        // A variable on the left takes any value on the right.
        {"doif va00 = \"x\" endi",
         Bytes().u16(0).u32(18).u16(3).u16(0).u16(1).u16(2).raw({'x', 0}).u16(0).u16(3).u16(stop)},
        // Labels: a forward GOTO carries the offset after the SUBR opcode.
        {"goto there subr there", Bytes().u16(16).u32(8).u16(14).u16(stop)},
        {"subr back gsub back", Bytes().u16(14).u16(18).u32(2).u16(stop)},
        // Enumerations point at their NEXT; loops carry no targets.
        {"enum 1 2 3 next", Bytes().u16(4).u32(24).u16(0).u32(1).u16(0).u32(2).u16(0).u32(3).u16(8).u16(stop)},
        {"reps 2 loop ever repe", Bytes().u16(9).u16(0).u32(2).u16(11).u16(13).u16(10).u16(stop)},
        // DOIF, ELIF, ELSE, ENDI: each target is the next branch's opcode.
        {"doif 1 = 1 elif 2 = 2 else endi",
         Bytes()
             .u16(0)
             .u32(28)
             .u16(0)
             .u32(1)
             .u16(1)
             .u16(0)
             .u32(1)
             .u16(0)
             .u16(16)
             .u32(64)
             .u16(1)
             .u32(56)
             .u16(0)
             .u32(2)
             .u16(1)
             .u16(0)
             .u32(2)
             .u16(0)
             .u16(16)
             .u32(64)
             .u16(2)
             .u32(62)
             .u16(3)
             .u16(stop)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Code(c.source)), Hex(c.expected.b)) << c.source;
}

// The dictionary's names match in any mix of case, while "Here" and "here" are two labels. The
// error position is 5, the start of the label in the GOTO, although an undefined label can be
// known just when the whole source has been read.
TEST_F(OrderiserTest, NamesIgnoreCaseLabelsDoNot) {
    EXPECT_EQ(Hex(Code("DoIf Va00 Eq 1 eNdI")), Hex(Code("doif va00 eq 1 endi")));
    EXPECT_EQ(orderiser.Compile("goto Here subr here"), nullptr);
    EXPECT_EQ(orderiser.GetErrorPosition(), 5);
}

// The commands start at source positions 0, 12, 31, 45 and 50. SETV takes 10 bytes and MESG WRIT
// 14, which puts DOIF at 24. The sub-command WRIT and the functions inside operands get no
// entries, so a position found for an error points at the command as a whole.
TEST_F(OrderiserTest, SourceMapCoversTopLevelCommandsOnly) {
    const char* source = "setv va00 1\nmesg writ ownr 2\n  doif va00 = 1 else endi";
    std::unique_ptr<MacroScript> script(orderiser.Compile(source));
    ASSERT_TRUE(script) << orderiser.GetErrorText();
    const DebugInfo& info = *script->GetDebugInfo();
    // The map iterates in ascending offset order, so the pairs can be compared with a sorted list.
    std::vector<std::pair<int, int>> entries(info.GetMap().begin(), info.GetMap().end());
    // setv at 0; mesg at 10; doif at 24; the ELSE entry sits on its implicit GOTO; endi.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {10, 12}, {24, 31}, {44, 45}, {56, 50}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(info.GetSourcePos(0), 0);
    // Offset 30 lies in the condition of the DOIF that starts at 24.
    EXPECT_EQ(info.GetSourcePos(30), 31);  // inside the third command
    // An offset beyond the code gives the last entry, ENDI at position 50, and no error.
    EXPECT_EQ(info.GetSourcePos(1000), 50);
    // With no entries at all the answer is 0.
    EXPECT_EQ(DebugInfo("x").GetSourcePos(4), 0);
}

// One source that must be refused, with the offset in characters and the complete message
// expected, including the quoted token.
struct OrderErrorCase {
    const char* name;
    const char* source;
    // Usually the start of the token that was refused, as in "  blah 3", where it is 2. Where an
    // operand is missing at the end it is the length of the source, 9 for "setv va00", and for an
    // undefined label it is the place of the reference.
    int position;
    const char* text;
};

TEST_F(OrderiserTest, CompileErrors) {
    // A closing command is checked against the innermost open block alone: NEXT inside a DOIF is
    // refused although an enumeration is open around it. Block labels are named by a counter that
    // starts at 0, so a script's own _block_0 collides with the first block. The collision is
    // reported at whichever comes second: at 21 for a SUBR after the ENDI, at 25 for an ENDI after
    // the SUBR.
    const OrderErrorCase cases[] = {
        {"unknown command", "  blah 3", 2, "Unknown command. (at \"blah\")"},
        {"malformed token at a command", "\"open", 0, "The token is malformed. (at \"open\")"},
        {"missing operand", "setv va00", 9, "A number was expected. (at \"\")"},
        {"goto to an undefined label", "goto nowhere\nstop", 5, "The label nowhere is not defined. (at \"\")"},
        {"endi with no block", "stop\n endi", 6, "There is no open block here. (at \"endi\")"},
        {"next closing reps", "reps 3 next", 7, "NEXT has no open enumeration block. (at \"next\")"},
        {"repe closing loop", "loop repe", 5, "REPE has no open REPS block. (at \"repe\")"},
        {"untl closing reps", "reps 3 untl 1 = 1", 7, "UNTL or EVER has no open LOOP block. (at \"untl\")"},
        {"endi closing an enumeration", "enum 1 2 3 endi", 11, "ENDI does not close a DOIF block. (at \"endi\")"},
        {"label defined twice", "subr a\nsubr a", 12, "The label is defined twice. (at \"a\")"},
        {"label clashing with a block label", "doif 1 = 1 endi subr _block_0", 21,
         "The label is defined twice. (at \"_block_0\")"},
        {"byte above 255", "anim [1 256]", 8, "Byte values must be from 0 to 255. (at \"256\")"},
        {"negative byte", "anim [-1]", 6, "Byte values must be from 0 to 255. (at \"-1\")"},
        {"byte string without bracket", "anim 1", 5, "\"[\" was expected. (at \"1\")"},
        {"byte string with a word", "anim [1 x ]", 8, "\"]\" was expected. (at \"x\")"},
        {"byte string left open", "anim [1", 7, "\"]\" was expected. (at \"\")"},
        {"string where a number is needed", "setv va00 \"x\"", 10, "A number was expected. (at \"x\")"},
        {"number where a string is needed", "outs 5", 5, "A string was expected. (at \"5\")"},
        {"malformed string operand", "outs \"a\tb\"", 5, "The token is malformed. (at \"a\")"},
        {"agent expected", "targ 5", 5, "An agent was expected. (at \"5\")"},
        {"variable expected", "setv ownr 1", 5, "A variable was expected. (at \"ownr\")"},
        {"sub-command expected", "mesg blah", 5, "A sub-command was expected. (at \"blah\")"},
        {"comparison expected", "doif 1 1", 7, "A comparison was expected. (at \"1\")"},
        {"label name expected", "goto 5", 5, "A label name was expected. (at \"5\")"},
        {"label after subr expected", "subr", 4, "A label name was expected. (at \"\")"},
        {"condition operand expected", "doif [ = 1", 5, "An operand was expected in the condition. (at \"\")"},
        {"string left takes string right", "doif \"a\" = 1 endi", 11, "A string was expected. (at \"1\")"},
        {"block open at the end", "doif 1 = 1", 10, "A block is still open at the end of the script. (at \"\")"},
        {"else inside a loop refers to no label", "reps 1 else repe", 7, "The label  is not defined. (at \"\")"},
        // A number at the start of a statement is looked up by its text.
        {"number at a command", "5", 0, "Unknown command. (at \"5\")"},
        // A malformed token is error 0 where a string, an agent or a
        // condition operand is read, but not where a number is read.
        {"malformed agent operand", "targ \"x", 5, "The token is malformed. (at \"x\")"},
        {"malformed condition operand", "doif 1.2.3 = 1", 5, "The token is malformed. (at \"1.2\")"},
        {"malformed right operand", "doif va00 = 1.2.3", 12, "The token is malformed. (at \"1.2\")"},
        {"malformed number operand", "setv va00 1.2.3", 10, "A number was expected. (at \"1.2\")"},
        {"malformed value of any kind", "setv va00 type \"x", 15, "A number was expected. (at \"x\")"},
        {"bracket where any value is needed", "setv va00 type [", 15, "A number was expected. (at \"\")"},
        // Each closing or continuing command with nothing open.
        {"elif with no block", "elif 1 = 1", 0, "There is no open block here. (at \"elif\")"},
        {"else with no block", "stop else", 5, "There is no open block here. (at \"else\")"},
        {"next with no block", "next", 0, "There is no open block here. (at \"next\")"},
        {"repe with no block", "repe", 0, "There is no open block here. (at \"repe\")"},
        {"untl with no block", "untl 1 = 1", 0, "There is no open block here. (at \"untl\")"},
        {"ever with no block", "ever", 0, "There is no open block here. (at \"ever\")"},
        {"ever closing reps", "loop reps 1 ever", 12, "UNTL or EVER has no open LOOP block. (at \"ever\")"},
        {"endi closing a loop", "doif 1 = 1 loop endi", 16, "ENDI does not close a DOIF block. (at \"endi\")"},
        {"next closing a doif", "enum 1 2 3 doif 1 = 1 next", 22, "NEXT has no open enumeration block. (at \"next\")"},
        // A block label is defined when its ENDI closes it.
        {"block label clashing with a subr label", "subr _block_0 doif 1 = 1 endi", 25,
         "The label is defined twice. (at \"endi\")"},
        {"gsub to an undefined label", "gsub away", 5, "The label away is not defined. (at \"\")"},
        {"first undefined reference is reported", "goto b\ngoto a", 5, "The label b is not defined. (at \"\")"},
        {"open block reported before undefined labels", "goto x loop", 11,
         "A block is still open at the end of the script. (at \"\")"},
        {"label after subr must be a word", "subr 5", 5, "A label name was expected. (at \"5\")"},
        {"sub-command must be a word", "mesg 5", 5, "A sub-command was expected. (at \"5\")"},
        {"variable must be a word", "setv 5 1", 5, "A variable was expected. (at \"5\")"},
        {"condition ends without a comparison", "doif 1", 6, "A comparison was expected. (at \"\")"},
        {"float in a byte string", "anim [1 1.5]", 8, "\"]\" was expected. (at \"1.5\")"},
        {"agent left takes an agent right", "doif ownr = 1 endi", 12, "An agent was expected. (at \"1\")"},
        {"number left takes a number right", "doif 1 = \"x\" endi", 9, "A number was expected. (at \"x\")"},
    };
    // The cases share one compiler, so each also checks that the failure before it left no open
    // block or label behind. The checks do not stop the test, and the name tells which case went
    // wrong.
    for (const OrderErrorCase& c : cases) {
        std::unique_ptr<MacroScript> script(orderiser.Compile(c.source));
        EXPECT_EQ(script, nullptr) << c.name;
        EXPECT_EQ(orderiser.GetErrorPosition(), c.position) << c.name;
        EXPECT_EQ(orderiser.GetErrorText(), c.text) << c.name;
    }
}

// The first source leaves a DOIF open and the label x defined. The second defines x again and
// jumps to _block_0, which succeeds just when labels, blocks and the counter have all been reset.
TEST_F(OrderiserTest, EachCompilationStartsAfresh) {
    // Labels, blocks and the block counter of a failed script are gone.
    EXPECT_EQ(orderiser.Compile("doif 1 = 1 subr x"), nullptr);
    // Sizes in order: SUBR 2, DOIF with its condition 22, ENDI 2, GOTO 6 and STOP 2, together 34
    // bytes.
    std::vector<unsigned char> code = Code("subr x doif 1 = 1 endi goto _block_0");
    EXPECT_EQ(code.size(), 2u + 22u + 2u + 6u + 2u);
    // The error of the failure stays after a success.
    EXPECT_EQ(orderiser.GetErrorPosition(), 17);
}

// FTOI and ITOF each take the other's result, so the pair can be repeated to any depth and remain
// valid. 200 nested functions must compile and 10000 must be refused; the exact limit between them
// is left open.
TEST_F(OrderiserTest, NestingIsBounded) {
    std::string deep = "setv va00 ";
    for (int i = 0; i < 100; ++i)
        deep += "ftoi itof ";
    EXPECT_FALSE(Code(deep + "1").empty());

    std::string tooDeep = "setv va00 ";
    for (int i = 0; i < 5000; ++i)
        tooDeep += "ftoi itof ";
    // The operand is well formed, so its depth is the one reason for the refusal. It is reported
    // as a missing number, and just the start of the text is compared because the quoted token
    // depends on where the limit lies.
    EXPECT_EQ(orderiser.Compile((tooDeep + "1").c_str()), nullptr);
    EXPECT_EQ(orderiser.GetErrorText().rfind("A number was expected.", 0), 0u);
}

// Each statement takes 10 bytes: opcode, variable, tag and a four-byte integer. 3000 of them and
// the STOP make 30002 bytes.
TEST_F(OrderiserTest, LongScriptGrowsTheBuffer) {
    std::string source;
    for (int i = 0; i < 3000; ++i)
        source += "setv va00 " + std::to_string(i) + "\n";
    std::vector<unsigned char> code = Code(source);
    // This one is an ASSERT because the next line indexes the vector and must not run on a shorter
    // one.
    ASSERT_EQ(code.size(), 3000u * 10u + 2u);
    // The last statement starts at 29990 and its value at 29996. 2999 is 0x0BB7, so the byte there
    // must be 0xB7, which shows that code written after the buffer grew is in its place.
    EXPECT_EQ(code[2999 * 10 + 6], 2999 & 0xFF);
}

// Stands outside the fixture because it needs a catalogue without texts, and so registers the
// dictionary itself.
TEST(OrderiserCatalogue, MissingTextsGiveTheCatalogueError) {
    SKIVDescription::RegisterTables();
    // A full copy, since the catalogue is shared by the whole process and the suites read the demo
    // texts just once, before their first test.
    Catalogue saved = theCatalogue();
    theCatalogue().Clear();
    Orderiser orderiser;
    EXPECT_EQ(orderiser.Compile("blah"), nullptr);
    EXPECT_EQ(orderiser.GetErrorPosition(), 0);
    // When the message cannot be looked up, the error text must still name the tag that was
    // wanted. The position, checked above, does not depend on the texts.
    EXPECT_NE(orderiser.GetErrorText().find("orderiser"), std::string::npos) << orderiser.GetErrorText();
    // The checks above are EXPECTs, which do not leave the test when they fail, so the texts are
    // put back for later tests in that case too.
    theCatalogue() = saved;
}

}  // namespace
