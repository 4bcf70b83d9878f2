#include "skiv/Orderiser.h"

#include <exception>

#include "common/Catalogue.h"
#include "common/TextFormat.h"
#include "skiv/DebugInfo.h"
#include "skiv/MacroScript.h"
#include "skiv/OpSpec.h"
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

Orderiser::Orderiser() = default;

Orderiser::~Orderiser() { delete myDebugInfo; }

MacroScript* Orderiser::Compile(const char* source) {
    if (!source)
        source = "";
    myLexer.SetSource(source);
    myLabels.clear();
    myBlocks.clear();
    myReferences.clear();
    myCode.Clear();
    myBlockCounter = 0;
    myNesting = 0;
    delete myDebugInfo;
    myDebugInfo = new DebugInfo(source);

    try {
        CompileScript();
    } catch (const Failure&) {
        delete myDebugInfo;
        myDebugInfo = nullptr;
        return nullptr;
    }
    const auto& code = myCode.Code();
    MacroScript* script = new MacroScript(code.data(), static_cast<int>(code.size()), myDebugInfo);
    myDebugInfo = nullptr;
    return script;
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
        const OpSpec* record = SKIVDescription::FindCommand(myLexer.GetToken());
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
    case flowDOIF:
        myBlocks.push_back({blockDoif, myCode.Length(), "_block_" + std::to_string(myBlockCounter++)});
        break;
    case flowELIF:
    case flowELSE: {
        if (myBlocks.empty())
            Fail(errorNoOpenBlock);
        // The branch before this one ends with a jump to the block's end.
        Block& block = myBlocks.back();
        myCode.AppendU16(kOpcodeGOTO);
        myReferences.push_back({block.label, myCode.Length(), myLexer.GetTokenOffset()});
        myCode.AppendU32(0);
        myCode.PatchU32(block.codeOffset + 2, static_cast<std::uint32_t>(myCode.Length()));
        block.codeOffset = myCode.Length();
        break;
    }
    case flowENDI:
        if (myBlocks.empty())
            Fail(errorNoOpenBlock);
        myCode.PatchU32(myBlocks.back().codeOffset + 2, static_cast<std::uint32_t>(myCode.Length()));
        break;
    case flowENUM:
    case flowESEE:
    case flowETCH:
    case flowEPAS:
    case flowECON:
        myBlocks.push_back({blockEnum, myCode.Length(), std::string()});
        break;
    case flowNEXT:
        if (myBlocks.empty())
            Fail(errorNoOpenBlock);
        if (myBlocks.back().kind != blockEnum)
            Fail(errorNextNotEnum);
        break;
    case flowREPS:
        myBlocks.push_back({blockReps, myCode.Length(), std::string()});
        break;
    case flowREPE:
        if (myBlocks.empty())
            Fail(errorNoOpenBlock);
        if (myBlocks.back().kind != blockReps)
            Fail(errorRepeNotReps);
        break;
    case flowLOOP:
        myBlocks.push_back({blockLoop, myCode.Length(), std::string()});
        break;
    case flowUNTL:
    case flowEVER:
        if (myBlocks.empty())
            Fail(errorNoOpenBlock);
        if (myBlocks.back().kind != blockLoop)
            Fail(errorUntlNotLoop);
        break;
    default:
        break;
    }

    const std::size_t opcodeOffset = myCode.Length();
    myCode.AppendU16(static_cast<std::uint16_t>(record.GetId()));
    for (char letter : record.GetParameters())
        CompileOperand(letter, record);

    switch (flow) {
    case flowENDI:
        CloseBlock(blockDoif);
        break;
    case flowNEXT:
        // The enumeration's jump slot gets the offset of this NEXT.
        myCode.PatchU32(myBlocks.back().codeOffset + 2, static_cast<std::uint32_t>(opcodeOffset));
        CloseBlock(blockEnum);
        break;
    case flowREPE:
        CloseBlock(blockReps);
        break;
    case flowUNTL:
    case flowEVER:
        CloseBlock(blockLoop);
        break;
    case flowSUBR:
        if (myLexer.NextToken() != ScriptLexer::tokenWord)
            Fail(errorLabelExpected);
        DefineLabel(myLexer.GetToken(), myCode.Length());
        break;
    default:
        break;
    }
}

void Orderiser::CompileNested(const OpSpec& record) {
    ++myNesting;
    CompileRecord(record);
    --myNesting;
}

void Orderiser::CompileTagged(int tag, const OpSpec& record) {
    myCode.AppendU16(static_cast<std::uint16_t>(tag));
    CompileNested(record);
}

const OpSpec* Orderiser::Find(const OpSpec* (*finder)(std::string_view)) const {
    if (myNesting >= kMaxNesting)
        return nullptr;
    return finder(myLexer.GetToken());
}

void Orderiser::CompileOperand(char letter, const OpSpec& record) {
    switch (letter) {
    case '-':
        myCode.AppendU32(0);
        break;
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
    case 'a':
        CompileAgent();
        break;
    case 's':
        CompileString();
        break;
    case 'd':
    case 'f':
    case 'i':
        CompileNumeric();
        break;
    case 'm':
        CompileAnything();
        break;
    case 'v': {
        const OpSpec* variable = nullptr;
        if (myLexer.NextToken() == ScriptLexer::tokenWord)
            variable = Find(SKIVDescription::FindVariable);
        if (!variable)
            Fail(errorVariableExpected);
        CompileNested(*variable);
        break;
    }
    case 'b':
        CompileByteString();
        break;
    case 'c':
        CompileCondition();
        break;
    default:
        break;
    }
}

void Orderiser::CompileNumeric() {
    switch (myLexer.NextToken()) {
    case ScriptLexer::tokenWord:
        if (const OpSpec* r = Find(SKIVDescription::FindFloatRV))
            return CompileTagged(tagFloatRV, *r);
        if (const OpSpec* r = Find(SKIVDescription::FindIntegerRV))
            return CompileTagged(tagIntegerRV, *r);
        if (const OpSpec* r = Find(SKIVDescription::FindVariable))
            return CompileTagged(tagVariable, *r);
        break;
    case ScriptLexer::tokenFloat:
        myCode.AppendU16(tagFloatLiteral);
        myCode.AppendFloat(myLexer.GetFloatValue());
        return;
    case ScriptLexer::tokenInteger:
        myCode.AppendU16(tagIntegerLiteral);
        myCode.AppendI32(myLexer.GetIntegerValue());
        return;
    default:
        break;
    }
    Fail(errorNumberExpected);
}

void Orderiser::CompileString() {
    switch (myLexer.NextToken()) {
    case ScriptLexer::tokenMalformed:
        Fail(errorMalformed);
    case ScriptLexer::tokenWord:
        if (const OpSpec* r = Find(SKIVDescription::FindStringRV))
            return CompileTagged(tagStringRV, *r);
        if (const OpSpec* r = Find(SKIVDescription::FindVariable))
            return CompileTagged(tagVariable, *r);
        break;
    case ScriptLexer::tokenString:
        myCode.AppendU16(tagStringLiteral);
        myCode.AppendString(myLexer.GetToken());
        return;
    default:
        break;
    }
    Fail(errorStringExpected);
}

void Orderiser::CompileAgent() {
    switch (myLexer.NextToken()) {
    case ScriptLexer::tokenMalformed:
        Fail(errorMalformed);
    case ScriptLexer::tokenWord:
        if (const OpSpec* r = Find(SKIVDescription::FindAgentRV))
            return CompileTagged(tagAgentRV, *r);
        if (const OpSpec* r = Find(SKIVDescription::FindVariable))
            return CompileTagged(tagVariable, *r);
        break;
    default:
        break;
    }
    Fail(errorAgentExpected);
}

void Orderiser::CompileAnything() {
    switch (myLexer.NextToken()) {
    case ScriptLexer::tokenWord:
        if (const OpSpec* r = Find(SKIVDescription::FindFloatRV))
            return CompileTagged(tagFloatRV, *r);
        if (const OpSpec* r = Find(SKIVDescription::FindIntegerRV))
            return CompileTagged(tagIntegerRV, *r);
        if (const OpSpec* r = Find(SKIVDescription::FindStringRV))
            return CompileTagged(tagStringRV, *r);
        if (const OpSpec* r = Find(SKIVDescription::FindAgentRV))
            return CompileTagged(tagAgentRV, *r);
        if (const OpSpec* r = Find(SKIVDescription::FindVariable))
            return CompileTagged(tagVariable, *r);
        break;
    case ScriptLexer::tokenInteger:
        myCode.AppendU16(tagIntegerLiteral);
        myCode.AppendI32(myLexer.GetIntegerValue());
        return;
    case ScriptLexer::tokenFloat:
        myCode.AppendU16(tagFloatLiteral);
        myCode.AppendFloat(myLexer.GetFloatValue());
        return;
    case ScriptLexer::tokenString:
        myCode.AppendU16(tagStringLiteral);
        myCode.AppendString(myLexer.GetToken());
        return;
    default:
        break;
    }
    Fail(errorNumberExpected);
}

int Orderiser::CompileFreeOperand() {
    switch (myLexer.NextToken()) {
    case ScriptLexer::tokenMalformed:
        Fail(errorMalformed);
    case ScriptLexer::tokenWord:
        if (const OpSpec* r = Find(SKIVDescription::FindIntegerRV))
            return CompileTagged(tagIntegerRV, *r), tagIntegerRV;
        if (const OpSpec* r = Find(SKIVDescription::FindFloatRV))
            return CompileTagged(tagFloatRV, *r), tagFloatRV;
        if (const OpSpec* r = Find(SKIVDescription::FindStringRV))
            return CompileTagged(tagStringRV, *r), tagStringRV;
        if (const OpSpec* r = Find(SKIVDescription::FindAgentRV))
            return CompileTagged(tagAgentRV, *r), tagAgentRV;
        if (const OpSpec* r = Find(SKIVDescription::FindVariable))
            return CompileTagged(tagVariable, *r), tagVariable;
        break;
    case ScriptLexer::tokenInteger:
        myCode.AppendU16(tagIntegerLiteral);
        myCode.AppendI32(myLexer.GetIntegerValue());
        return tagIntegerLiteral;
    case ScriptLexer::tokenFloat:
        myCode.AppendU16(tagFloatLiteral);
        myCode.AppendFloat(myLexer.GetFloatValue());
        return tagFloatLiteral;
    case ScriptLexer::tokenString:
        myCode.AppendU16(tagStringLiteral);
        myCode.AppendString(myLexer.GetToken());
        return tagStringLiteral;
    default:
        break;
    }
    Fail(errorConditionOperand);
}

void Orderiser::CompileCondition() {
    for (;;) {
        const int left = CompileFreeOperand();
        if (myLexer.NextToken() != ScriptLexer::tokenComparison)
            Fail(errorComparisonExpected);
        myCode.AppendU16(static_cast<std::uint16_t>(myLexer.GetIntegerValue()));
        switch (left) {
        case tagStringLiteral:
        case tagStringRV:
            CompileString();
            break;
        case tagVariable:
            CompileFreeOperand();
            break;
        case tagAgentRV:
            CompileAgent();
            break;
        default:
            CompileNumeric();
            break;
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

void Orderiser::CloseBlock(int kind) {
    if (myBlocks.empty())
        Fail(errorNoOpenBlock);
    if (myBlocks.back().kind != kind)
        Fail(errorEndiNotDoif);
    std::string label = std::move(myBlocks.back().label);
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
        std::string text = argument ? FormatTextLimited(kMessageLimit, format, *argument)
                                    : FormatTextLimited(kMessageLimit, format);
        const char* frame = theCatalogue().Get(kErrorTag, errorFrame);
        myErrorText = FormatTextLimited(kErrorTextLimit, frame, text, myLexer.GetToken());
    } catch (const std::exception& e) {
        // A catalogue without the texts: its own error says what is missing.
        myErrorText = e.what();
    }
    throw Failure{};
}
