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

std::unique_ptr<MacroScript> Orderiser::Compile(const char* source) {
    if (!source)
        source = "";
    myLexer.SetSource(source);
    myLabels.clear();
    myBlocks.clear();
    myReferences.clear();
    myCode.Clear();
    myBlockCounter = 0;
    myNesting = 0;
    // A new compilation forgets what the dictionary answered before (the
    // tables may have been registered again in between).
    if (myMemo.empty() || ++myCompilation == 0) {
        myMemo.assign(kMemoSlots, LookupMemo{});
        myCompilation = 1;
    }
    myDebugInfo.reset();
    myDebugInfo = std::make_unique<DebugInfo>(source);

    try {
        CompileScript();
    } catch (const Failure&) {
        myDebugInfo.reset();
        return nullptr;
    }
    const auto& code = myCode.Code();
    return std::make_unique<MacroScript>(code.data(), static_cast<int>(code.size()), std::move(myDebugInfo));
}

void Orderiser::CompileScript() {
    for (;;) {
        int kind = myLexer.NextToken();
        if (kind == ScriptLexer::tokenEnd) {
            myCode.AppendU16(kOpcodeSTOP);
            break;
        }
        if (kind == ScriptLexer::tokenMalformed)
            Fail(errorMalformed);
        const OpSpec* record = Find(SKIVDescription::tableCommands);
        if (!record)
            Fail(errorUnknownCommand);
        myDebugInfo->AddMapping(static_cast<std::int32_t>(myCode.Length()), myLexer.GetTokenOffset());
        CompileRecord(*record);
    }

    if (!myBlocks.empty())
        Fail(errorBlockOpenAtEnd);
    for (const LabelReference& reference : myReferences) {
        auto label = myLabels.find(reference.name);
        if (label == myLabels.end())
            Fail(errorLabelUndefined, reference.sourceOffset, &reference.name);
        myCode.PatchU32(reference.codeOffset, static_cast<std::uint32_t>(label->second));
    }
}

void Orderiser::CompileRecord(const OpSpec& record) {
    const int flow = record.GetFlowKind();
    switch (flow) {
    case flowDOIF: OpenBlock(blockDoif, "_block_" + std::to_string(myBlockCounter++)); break;
    case flowELIF:
    case flowELSE: {
        Block& block = InnermostBlock(0, 0);
        // The branch before this one ends with a jump to the block's end.
        myCode.AppendU16(kOpcodeGOTO);
        myReferences.push_back({block.label, myCode.Length(), myLexer.GetTokenOffset()});
        myCode.AppendU32(0);
        myCode.PatchU32(block.codeOffset + 2, static_cast<std::uint32_t>(myCode.Length()));
        block.codeOffset = myCode.Length();
        break;
    }
    case flowENDI:
        myCode.PatchU32(InnermostBlock(0, 0).codeOffset + 2, static_cast<std::uint32_t>(myCode.Length()));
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

    const std::size_t opcodeOffset = myCode.Length();
    myCode.AppendU16(static_cast<std::uint16_t>(record.GetId()));
    for (char letter : record.GetParameters())
        CompileOperand(letter, record);

    switch (flow) {
    case flowENDI: CloseBlock(blockDoif); break;
    case flowNEXT:
        // The enumeration's jump slot gets the offset of this NEXT.
        myCode.PatchU32(myBlocks.back().codeOffset + 2, static_cast<std::uint32_t>(opcodeOffset));
        CloseBlock(blockEnum);
        break;
    case flowREPE: CloseBlock(blockReps); break;
    case flowUNTL:
    case flowEVER: CloseBlock(blockLoop); break;
    case flowSUBR:
        if (myLexer.NextToken() != ScriptLexer::tokenWord)
            Fail(errorLabelExpected);
        DefineLabel(myLexer.GetToken(), myCode.Length());
        break;
    default: break;
    }
}

void Orderiser::CompileNested(const OpSpec& record) {
    ++myNesting;
    CompileRecord(record);
    --myNesting;
}

const OpSpec* Orderiser::Find(int table) {
    if (myNesting >= kMaxNesting)
        return nullptr;
    const std::string& name = myLexer.GetToken();
    if (name.size() != 4)
        return SKIVDescription::FindInTable(name, table);
    std::uint32_t key = 0;
    for (char c : name) {
        key = key << 8 | static_cast<unsigned char>(LowerAscii(c));
    }
    static_assert(kMemoSlots == 256, "the slot is the top byte of the hash");
    LookupMemo& memo = myMemo[(key * 2654435761u) >> 24];
    if (memo.compilation != myCompilation || memo.key != key) {
        memo.compilation = myCompilation;
        memo.key = key;
        memo.known = 0;
    }
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << table);
    if (!(memo.known & bit)) {
        memo.found[table] = SKIVDescription::FindInTable(name, table);
        memo.known |= bit;
    }
    return memo.found[table];
}

void Orderiser::CompileOperand(char letter, const OpSpec& record) {
    switch (letter) {
    case '-': myCode.AppendU32(0); break;
    case '#':
        if (myLexer.NextToken() != ScriptLexer::tokenWord)
            Fail(errorLabelExpected);
        myReferences.push_back({myLexer.GetToken(), myCode.Length(), myLexer.GetTokenOffset()});
        myCode.AppendU32(0);
        break;
    case '*': {
        const OpSpec* sub = nullptr;
        if (myLexer.NextToken() == ScriptLexer::tokenWord && myNesting < kMaxNesting)
            sub = SKIVDescription::FindSubCommand(myLexer.GetToken(), record);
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
    case 'v': {
        const OpSpec* variable = nullptr;
        if (myLexer.NextToken() == ScriptLexer::tokenWord)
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

int Orderiser::CompileValue(const ValueRule& rule) {
    switch (myLexer.NextToken()) {
    case ScriptLexer::tokenMalformed: Fail(rule.malformedError);
    case ScriptLexer::tokenWord:
        for (int i = 0; i < rule.searches; ++i) {
            if (const OpSpec* record = Find(rule.order[i].table)) {
                myCode.AppendU16(rule.order[i].tag);
                CompileNested(*record);
                return rule.order[i].tag;
            }
        }
        break;
    case ScriptLexer::tokenInteger:
        if (!rule.integers)
            break;
        myCode.AppendU16(tagIntegerLiteral);
        myCode.AppendI32(myLexer.GetIntegerValue());
        return tagIntegerLiteral;
    case ScriptLexer::tokenFloat:
        if (!rule.floats)
            break;
        myCode.AppendU16(tagFloatLiteral);
        myCode.AppendFloat(myLexer.GetFloatValue());
        return tagFloatLiteral;
    case ScriptLexer::tokenString:
        if (!rule.strings)
            break;
        myCode.AppendU16(tagStringLiteral);
        myCode.AppendString(myLexer.GetToken());
        return tagStringLiteral;
    default: break;
    }
    Fail(rule.error);
}

void Orderiser::CompileCondition() {
    for (;;) {
        const int left = CompileValue(kFreeRule);
        if (myLexer.NextToken() != ScriptLexer::tokenComparison)
            Fail(errorComparisonExpected);
        myCode.AppendU16(static_cast<std::uint16_t>(myLexer.GetIntegerValue()));
        switch (left) {
        case tagStringLiteral:
        case tagStringRV: CompileValue(kStringRule); break;
        case tagVariable: CompileValue(kFreeRule); break;
        case tagAgentRV: CompileValue(kAgentRule); break;
        default: CompileValue(kNumericRule); break;
        }
        if (myLexer.NextToken() == ScriptLexer::tokenConnector) {
            myCode.AppendU16(static_cast<std::uint16_t>(myLexer.GetIntegerValue()));
            continue;
        }
        myLexer.PutBack();
        myCode.AppendU16(connectEnd);
        return;
    }
}

void Orderiser::CompileByteString() {
    if (myLexer.NextToken() != ScriptLexer::tokenOpenBracket)
        Fail(errorOpenBracketExpected);
    const std::size_t countOffset = myCode.Length();
    myCode.AppendU32(0);
    std::uint32_t count = 0;
    for (;;) {
        int kind = myLexer.NextToken();
        if (kind == ScriptLexer::tokenCloseBracket)
            break;
        if (kind != ScriptLexer::tokenInteger)
            Fail(errorCloseBracketExpected);
        std::int32_t value = myLexer.GetIntegerValue();
        if (value < 0 || value > 255)
            Fail(errorByteRange);
        myCode.AppendByte(static_cast<unsigned char>(value));
        myCode.PatchU32(countOffset, ++count);
    }
    if (count & 1)
        myCode.AppendByte(0);
}

void Orderiser::OpenBlock(int kind, std::string label) {
    myBlocks.push_back({kind, myCode.Length(), std::move(label)});
}

Orderiser::Block& Orderiser::InnermostBlock(int kind, int error) {
    if (myBlocks.empty())
        Fail(errorNoOpenBlock);
    if (kind != 0 && myBlocks.back().kind != kind)
        Fail(error);
    return myBlocks.back();
}

void Orderiser::CloseBlock(int kind) {
    std::string label = std::move(InnermostBlock(kind, errorEndiNotDoif).label);
    myBlocks.pop_back();
    if (!label.empty())
        DefineLabel(label, myCode.Length());
}

void Orderiser::DefineLabel(const std::string& name, std::size_t offset) {
    if (!myLabels.emplace(name, offset).second)
        Fail(errorLabelTwice);
}

void Orderiser::Fail(int message, int position, const std::string* argument) {
    myErrorPosition = position;
    try {
        const char* format = theCatalogue().Get(kErrorTag, message);
        std::string text =
            argument ? FormatTextLimited(kMessageLimit, format, *argument) : FormatTextLimited(kMessageLimit, format);
        const char* frame = theCatalogue().Get(kErrorTag, errorFrame);
        myErrorText = FormatTextLimited(kErrorTextLimit, frame, text, myLexer.GetToken());
    } catch (const std::exception& e) {
        // A catalogue without the texts: its own error says what is missing.
        myErrorText = e.what();
    }
    throw Failure{};
}
