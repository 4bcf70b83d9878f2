/*
 * Turns script text into byte code in a single pass over the lexer's tokens, writing each opcode
 * and its operands as they are met. Compile resets the shared state and runs CompileScript, which
 * looks up each command and hands its record to CompileRecord; the record's parameter letters
 * drive CompileOperand, which comes back to CompileRecord through CompileNested for functions,
 * variables and sub-commands. Jump targets not yet known are written as zero and patched later,
 * from the block stack or, for labels, once the whole source is read. Errors go through Fail,
 * whose exception unwinds the recursion to Compile.
 */
#include "skiv/Orderiser.h"

#include <exception>

#include "common/AsciiCase.h"
#include "common/Catalogue.h"
#include "common/TextFormat.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/OpDescription.h"
#include "skiv/SKIVDescription.h"

using namespace ByteCode;

namespace {
constexpr const char* kErrorTag = "orderiser";
constexpr std::size_t kMessageLimit = 511;
constexpr std::size_t kErrorTextLimit = 1023;

// Comparison, connector and error numbers of the catalogue tag.
enum Error {
    errorMalformed = 0,
    errorUnknownCommand = 1,
    errorBlockOpenAtEnd = 2,
    errorStringExpected = 3,
    errorSubCommandExpected = 4,
    errorVariableExpected = 5,
    errorNumberExpected = 6,
    errorAgentExpected = 7,
    errorComparisonExpected = 8,
    errorLabelExpected = 9,
    errorFrame = 10,
    errorLabelUndefined = 11,
    errorNoOpenBlock = 12,
    errorEndiNotDoif = 13,
    errorNextNotEnum = 14,
    errorUntlNotLoop = 15,
    errorRepeNotReps = 16,
    errorLabelTwice = 17,
    errorOpenBracketExpected = 18,
    errorByteRange = 19,
    errorConditionOperand = 20,
    errorCloseBracketExpected = 21,
};

// Block kinds on the compiler's stack.
enum BlockKind { blockDoif = 1, blockEnum = 5, blockReps = 9, blockLoop = 11 };
}  // namespace

// The word operands of each kind: the tables searched, in order, with the
// tag each one gives; the literals taken; and the errors for a malformed
// token and for anything else.
struct Orderiser::ValueRule {
    struct Search {
        int table;
        Tag tag;
    };
    // The first table that knows the word decides its tag, so a name present in both number tables
    // gets the float tag under kNumericRule and the integer tag under kFreeRule.
    Search order[5];
    int searches;
    bool integers, floats, strings;
    int malformedError;
    int error;
};

namespace {
using Rule = Orderiser::ValueRule;
constexpr Rule::Search kFloatFn{SKIVDescription::tableFloatRVs, tagFloatRV};
constexpr Rule::Search kIntegerFn{SKIVDescription::tableIntegerRVs, tagIntegerRV};
constexpr Rule::Search kStringFn{SKIVDescription::tableStringRVs, tagStringRV};
constexpr Rule::Search kAgentFn{SKIVDescription::tableAgentRVs, tagAgentRV};
constexpr Rule::Search kVariable{SKIVDescription::tableVariables, tagVariable};

constexpr Rule kNumericRule{
    {kFloatFn, kIntegerFn, kVariable}, 3, true, true, false, errorNumberExpected, errorNumberExpected};
constexpr Rule kStringRule{{kStringFn, kVariable}, 2, false, false, true, errorMalformed, errorStringExpected};
constexpr Rule kAgentRule{{kAgentFn, kVariable}, 2, false, false, false, errorMalformed, errorAgentExpected};
constexpr Rule kAnythingRule{{kFloatFn, kIntegerFn, kStringFn, kAgentFn, kVariable},
                             5,
                             true,
                             true,
                             true,
                             errorNumberExpected,
                             errorNumberExpected};
// The left side of a comparison, and the right side after a variable.
constexpr Rule kFreeRule{
    {kIntegerFn, kFloatFn, kStringFn, kAgentFn, kVariable}, 5, true, true, true, errorMalformed, errorConditionOperand};
}  // namespace

Orderiser::Orderiser() = default;

Orderiser::~Orderiser() = default;

// A null source compiles as an empty script, whose code is the STOP opcode alone.
std::unique_ptr<MacroScript> Orderiser::Compile(const char* source) {
    if (!source)
        source = "";
    m_lexer.SetSource(source);
    m_labels.clear();
    m_blocks.clear();
    m_references.clear();
    m_code.Clear();
    m_blockCounter = 0;
    // A failed compilation leaves CompileNested before it can count down, so the depth has to be
    // set back here.
    m_nesting = 0;
    // A new compilation forgets what the dictionary answered before (the
    // tables may have been registered again in between).
    if (m_memo.empty() || ++m_compilation == 0) {
        // Zero marks an entry that was never filled, so counting starts at 1. When the counter
        // wraps to 0 the table is rebuilt, since old entries could otherwise match a later
        // compilation's number.
        m_memo.assign(kMemoSlots, LookupMemo{});
        m_compilation = 1;
    }
    m_debugInfo.reset();
    m_debugInfo = std::make_unique<DebugInfo>(source);

    try {
        CompileScript();
    } catch (const Failure&) {
        m_debugInfo.reset();
        return nullptr;
    }
    const auto& code = m_code.Code();
    return std::make_unique<MacroScript>(code.data(), static_cast<int>(code.size()), std::move(m_debugInfo));
}

void Orderiser::CompileScript() {
    for (;;) {
        int kind = m_lexer.NextToken();
        if (kind == ScriptLexer::tokenEnd) {
            m_code.AppendU16(kOpcodeSTOP);
            break;
        }
        if (kind == ScriptLexer::tokenMalformed)
            Fail(errorMalformed);
        const OpSpec* record = Find(SKIVDescription::tableCommands);
        if (!record)
            Fail(errorUnknownCommand);
        // Taken before anything is written, so the mapping gives the start of the command's code;
        // for ELIF and ELSE that is the GOTO put in front of their opcode.
        m_debugInfo->AddMapping(static_cast<std::int32_t>(m_code.Length()), m_lexer.GetTokenOffset());
        CompileRecord(*record);
    }

    if (!m_blocks.empty())
        Fail(errorBlockOpenAtEnd);
    // Labels are resolved only now, so a script can refer to one defined further on. Each
    // reference kept its own source offset, which makes the error point at the use.
    for (const LabelReference& reference : m_references) {
        auto label = m_labels.find(reference.name);
        if (label == m_labels.end())
            Fail(errorLabelUndefined, reference.sourceOffset, &reference.name);
        m_code.PatchU32(reference.codeOffset, static_cast<std::uint32_t>(label->second));
    }
}

// Works in three steps: block bookkeeping that comes before the opcode, then the opcode and its
// operands, then what needs the offset after them. OpenBlock must run in the first step, because
// codeOffset + 2 is later taken as the jump slot behind a two-byte opcode.
void Orderiser::CompileRecord(const OpSpec& record) {
    const int flow = record.GetFlowKind();
    switch (flow) {
    case flowDOIF: OpenBlock(blockDoif, "_block_" + std::to_string(m_blockCounter++)); break;
    case flowELIF:
    case flowELSE: {
        Block& block = InnermostBlock(0, 0);
        // The branch before this one ends with a jump to the block's end.
        m_code.AppendU16(kOpcodeGOTO);
        m_references.push_back({block.label, m_code.Length(), m_lexer.GetTokenOffset()});
        m_code.AppendU32(0);
        // The slot of the branch before gets the offset behind the GOTO, where this opcode will
        // stand. With DOIF at 100 its slot is at 102; a GOTO written at 140 takes 6 bytes, so the
        // slot receives 146, and 146 becomes the block's offset for the next patch.
        m_code.PatchU32(block.codeOffset + 2, static_cast<std::uint32_t>(m_code.Length()));
        block.codeOffset = m_code.Length();
        break;
    }
    case flowENDI:
        // The last branch's slot gets the offset of ENDI itself, while the GOTOs of earlier
        // branches go to the block's label, which CloseBlock sets behind the finished ENDI.
        m_code.PatchU32(InnermostBlock(0, 0).codeOffset + 2, static_cast<std::uint32_t>(m_code.Length()));
        break;
    case flowENUM:
    case flowESEE:
    case flowETCH:
    case flowEPAS:
    case flowECON: OpenBlock(blockEnum); break;
    case flowNEXT: InnermostBlock(blockEnum, errorNextNotEnum); break;
    case flowREPS: OpenBlock(blockReps); break;
    case flowREPE: InnermostBlock(blockReps, errorRepeNotReps); break;
    case flowLOOP: OpenBlock(blockLoop); break;
    case flowUNTL:
    case flowEVER: InnermostBlock(blockLoop, errorUntlNotLoop); break;
    default: break;
    }

    const std::size_t opcodeOffset = m_code.Length();
    m_code.AppendU16(static_cast<std::uint16_t>(record.GetId()));
    for (char letter : record.GetParameters())
        CompileOperand(letter, record);

    switch (flow) {
    case flowENDI: CloseBlock(blockDoif); break;
    case flowNEXT:
        // The enumeration's jump slot gets the offset of this NEXT.
        m_code.PatchU32(m_blocks.back().codeOffset + 2, static_cast<std::uint32_t>(opcodeOffset));
        CloseBlock(blockEnum);
        break;
    case flowREPE: CloseBlock(blockReps); break;
    case flowUNTL:
    case flowEVER: CloseBlock(blockLoop); break;
    // The name is not written to the code; the label stands for the offset just after SUBR, so a
    // jump to it skips the opcode.
    case flowSUBR:
        if (m_lexer.NextToken() != ScriptLexer::tokenWord)
            Fail(errorLabelExpected);
        DefineLabel(m_lexer.GetToken(), m_code.Length());
        break;
    default: break;
    }
}

void Orderiser::CompileNested(const OpSpec& record) {
    ++m_nesting;
    CompileRecord(record);
    --m_nesting;
}

const OpSpec* Orderiser::Find(int table) {
    if (m_nesting >= kMaxNesting)
        return nullptr;
    const std::string& name = m_lexer.GetToken();
    if (name.size() != 4)
        return SKIVDescription::FindInTable(name, table);
    // Four characters fill the key exactly, the first one on top: "doif" and "DOIF" both give
    // 0x646f6966. Two words may hash to the same slot; the later one then evicts the earlier,
    // which is simply looked up again when it returns.
    std::uint32_t key = 0;
    for (char c : name) {
        key = key << 8 | static_cast<unsigned char>(LowerAscii(c));
    }
    static_assert(kMemoSlots == 256, "the slot is the top byte of the hash");
    LookupMemo& memo = m_memo[(key * 2654435761u) >> 24];
    if (memo.compilation != m_compilation || memo.key != key) {
        memo.compilation = m_compilation;
        memo.key = key;
        memo.known = 0;
    }
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << table);
    if (!(memo.known & bit)) {
        // A null answer is remembered too, which spares repeated searches in tables that lack the
        // word.
        memo.found[table] = SKIVDescription::FindInTable(name, table);
        memo.known |= bit;
    }
    return memo.found[table];
}

void Orderiser::CompileOperand(char letter, const OpSpec& record) {
    switch (letter) {
    case '-': m_code.AppendU32(0); break;
    case '#':
        if (m_lexer.NextToken() != ScriptLexer::tokenWord)
            Fail(errorLabelExpected);
        m_references.push_back({m_lexer.GetToken(), m_code.Length(), m_lexer.GetTokenOffset()});
        m_code.AppendU32(0);
        break;
    case '*': {
        const OpSpec* sub = nullptr;
        // FindSubCommand does not go through Find, so the depth has to be checked here as well, or
        // nested sub-commands would escape the limit.
        if (m_lexer.NextToken() == ScriptLexer::tokenWord && m_nesting < kMaxNesting)
            sub = SKIVDescription::FindSubCommand(m_lexer.GetToken(), record);
        if (!sub)
            Fail(errorSubCommandExpected);
        CompileNested(*sub);
        break;
    }
    case 'a': CompileValue(kAgentRule); break;
    case 's': CompileValue(kStringRule); break;
    case 'd':
    case 'f':
    case 'i': CompileValue(kNumericRule); break;
    case 'm': CompileValue(kAnythingRule); break;
    // Only a variable fits here, so its record is written without a tag in front, unlike the
    // variables that go through CompileValue.
    case 'v': {
        const OpSpec* variable = nullptr;
        if (m_lexer.NextToken() == ScriptLexer::tokenWord)
            variable = Find(SKIVDescription::tableVariables);
        if (!variable)
            Fail(errorVariableExpected);
        CompileNested(*variable);
        break;
    }
    case 'b': CompileByteString(); break;
    case 'c': CompileCondition(); break;
    default: break;
    }
}

// Writes a two-byte tag and then the payload, the layout DecodePlainNumber reads: an integer
// literal is 2 + 4 = 6 bytes. CompileCondition uses the returned tag to choose the rule for its
// right side.
int Orderiser::CompileValue(const ValueRule& rule) {
    switch (m_lexer.NextToken()) {
    case ScriptLexer::tokenMalformed: Fail(rule.malformedError);
    case ScriptLexer::tokenWord:
        for (int i = 0; i < rule.searches; ++i) {
            if (const OpSpec* record = Find(rule.order[i].table)) {
                m_code.AppendU16(rule.order[i].tag);
                CompileNested(*record);
                return rule.order[i].tag;
            }
        }
        break;
    case ScriptLexer::tokenInteger:
        if (!rule.integers)
            break;
        m_code.AppendU16(tagIntegerLiteral);
        m_code.AppendI32(m_lexer.GetIntegerValue());
        return tagIntegerLiteral;
    case ScriptLexer::tokenFloat:
        if (!rule.floats)
            break;
        m_code.AppendU16(tagFloatLiteral);
        m_code.AppendFloat(m_lexer.GetFloatValue());
        return tagFloatLiteral;
    case ScriptLexer::tokenString:
        if (!rule.strings)
            break;
        m_code.AppendU16(tagStringLiteral);
        m_code.AppendString(m_lexer.GetToken());
        return tagStringLiteral;
    default: break;
    }
    Fail(rule.error);
}

// Writes left operand, comparison, right operand and connector, repeating until connectEnd. The
// left side limits the right: a string, agent or number function or literal asks for its own kind
// or a variable, while a variable allows anything, as its type is not known while compiling. Two
// integer literals compared once take 6 + 2 + 6 + 2 = 16 bytes.
void Orderiser::CompileCondition() {
    for (;;) {
        const int left = CompileValue(kFreeRule);
        if (m_lexer.NextToken() != ScriptLexer::tokenComparison)
            Fail(errorComparisonExpected);
        m_code.AppendU16(static_cast<std::uint16_t>(m_lexer.GetIntegerValue()));
        switch (left) {
        case tagStringLiteral:
        case tagStringRV: CompileValue(kStringRule); break;
        case tagVariable: CompileValue(kFreeRule); break;
        case tagAgentRV: CompileValue(kAgentRule); break;
        default: CompileValue(kNumericRule); break;
        }
        if (m_lexer.NextToken() == ScriptLexer::tokenConnector) {
            m_code.AppendU16(static_cast<std::uint16_t>(m_lexer.GetIntegerValue()));
            continue;
        }
        // The token read in search of a connector belongs to whatever follows the condition.
        m_lexer.PutBack();
        m_code.AppendU16(connectEnd);
        return;
    }
}

// The count stands before the bytes and is patched as they arrive, so empty brackets leave 0. An
// odd number gets one uncounted zero byte behind it: three values make 4 + 3 + 1 = 8 bytes. The
// end of the source fails as a missing closing bracket.
void Orderiser::CompileByteString() {
    if (m_lexer.NextToken() != ScriptLexer::tokenOpenBracket)
        Fail(errorOpenBracketExpected);
    const std::size_t countOffset = m_code.Length();
    m_code.AppendU32(0);
    std::uint32_t count = 0;
    for (;;) {
        int kind = m_lexer.NextToken();
        if (kind == ScriptLexer::tokenCloseBracket)
            break;
        if (kind != ScriptLexer::tokenInteger)
            Fail(errorCloseBracketExpected);
        std::int32_t value = m_lexer.GetIntegerValue();
        if (value < 0 || value > 255)
            Fail(errorByteRange);
        m_code.AppendByte(static_cast<unsigned char>(value));
        m_code.PatchU32(countOffset, ++count);
    }
    if (count & 1)
        m_code.AppendByte(0);
}

void Orderiser::OpenBlock(int kind, std::string label) {
    m_blocks.push_back({kind, m_code.Length(), std::move(label)});
}

Orderiser::Block& Orderiser::InnermostBlock(int kind, int error) {
    if (m_blocks.empty())
        Fail(errorNoOpenBlock);
    if (kind != 0 && m_blocks.back().kind != kind)
        Fail(error);
    return m_blocks.back();
}

void Orderiser::CloseBlock(int kind) {
    // NEXT, REPE, UNTL and EVER had their block kind checked before their opcode was written, so
    // the error number given here serves ENDI. The label is moved out first because pop_back
    // destroys the block.
    std::string label = std::move(InnermostBlock(kind, errorEndiNotDoif).label);
    m_blocks.pop_back();
    if (!label.empty())
        DefineLabel(label, m_code.Length());
}

void Orderiser::DefineLabel(const std::string& name, std::size_t offset) {
    if (!m_labels.emplace(name, offset).second)
        Fail(errorLabelTwice);
}

// The position is stored first, so it holds even when the catalogue throws. An undefined label is
// passed as the argument because by then the lexer has reached the end of the source and its token
// is no longer that name.
void Orderiser::Fail(int message, int position, const std::string* argument) {
    m_errorPosition = position;
    try {
        const char* format = theCatalogue().Get(kErrorTag, message);
        std::string text =
            argument ? FormatTextLimited(kMessageLimit, format, *argument) : FormatTextLimited(kMessageLimit, format);
        const char* frame = theCatalogue().Get(kErrorTag, errorFrame);
        m_errorText = FormatTextLimited(kErrorTextLimit, frame, text, m_lexer.GetToken());
    } catch (const std::exception& e) {
        // A catalogue without the texts: its own error says what is missing.
        m_errorText = e.what();
    }
    throw Failure{};
}
