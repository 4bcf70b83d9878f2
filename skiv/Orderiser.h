#pragma once
// Compiles SKIV source text into byte code in one pass, driven by the
// command dictionary: the records tell it each name's parameter letters,
// flow kind and sub-table. A failed compilation returns null and keeps one
// error text and one source position; no exception leaves Compile.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "skiv/ByteCode.h"
#include "skiv/ScriptLexer.h"

class DebugInfo;
class MacroScript;
class OpSpec;

class Orderiser {
public:
    Orderiser();
    ~Orderiser();
    Orderiser(const Orderiser&) = delete;
    Orderiser& operator=(const Orderiser&) = delete;

    // A new script owned by the caller (classifier zero, unlocked), or null.
    MacroScript* Compile(const char* source);

    // The last failure; a later success does not clear them.
    const std::string& GetErrorText() const { return myErrorText; }
    int GetErrorPosition() const { return myErrorPosition; }

    // How deeply functions, variables and sub-commands may nest inside one
    // another before the operand is refused (keeps the compiler's own
    // recursion bounded on any input).
    static constexpr int kMaxNesting = 256;

private:
    struct Block {
        int kind;
        std::size_t codeOffset;
        std::string label;
    };
    struct LabelReference {
        std::string name;
        std::size_t codeOffset;
        int sourceOffset;
    };
    // Thrown inside the compiler only, caught by Compile.
    struct Failure {};

    void CompileScript();
    void CompileRecord(const OpSpec& record);
    void CompileOperand(char letter, const OpSpec& record);
    void CompileNumeric();
    void CompileString();
    void CompileAgent();
    void CompileAnything();
    void CompileByteString();
    void CompileCondition();
    // The left side of a comparison (and the right side after a variable);
    // answers the tag written.
    int CompileFreeOperand();
    // Writes the tag and compiles the record after it.
    void CompileTagged(int tag, const OpSpec& record);
    // A record inside an operand (function, variable, sub-command).
    void CompileNested(const OpSpec& record);
    // Looks the current token up with finder; null when nesting is too deep.
    const OpSpec* Find(const OpSpec* (*finder)(std::string_view)) const;

    void CloseBlock(int kind);
    void DefineLabel(const std::string& name, std::size_t offset);

    // Formats message n of the "orderiser" texts, framed with the current
    // token, keeps it with the position and abandons the compilation.
    [[noreturn]] void Fail(int message, int position, const std::string* argument = nullptr);
    [[noreturn]] void Fail(int message) { Fail(message, myLexer.GetTokenOffset()); }

    ByteCode::Writer myCode;
    int myBlockCounter = 0;
    int myNesting = 0;
    ScriptLexer myLexer;
    DebugInfo* myDebugInfo = nullptr;
    std::vector<Block> myBlocks;
    std::map<std::string, std::size_t> myLabels;
    std::vector<LabelReference> myReferences;
    std::string myErrorText;
    int myErrorPosition = -1;
};
