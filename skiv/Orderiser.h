#pragma once
// Compiles SKIV source text into byte code in one pass, driven by the
// command dictionary: the records tell it each name's parameter letters,
// flow kind and sub-table. A failed compilation returns null and keeps one
// error text and one source position; no exception leaves Compile.
#include <cstdint>
#include <map>
#include <memory>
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
    std::unique_ptr<MacroScript> Compile(const char* source);

    // The last failure; a later success does not clear them.
    const std::string& GetErrorText() const { return m_errorText; }
    int GetErrorPosition() const { return m_errorPosition; }

    // How deeply functions, variables and sub-commands may nest inside one
    // another before the operand is refused (keeps the compiler's own
    // recursion bounded on any input).
    static constexpr int kMaxNesting = 256;

    // How one kind of value operand is compiled (defined with the compiler).
    struct ValueRule;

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
    // A tagged operand by the rule's search order and literals; answers the
    // tag written.
    int CompileValue(const ValueRule& rule);
    void CompileByteString();
    void CompileCondition();
    // A record inside an operand (function, variable, sub-command).
    void CompileNested(const OpSpec& record);
    // Looks the current token up in one of the tables 0-5; null when nesting
    // is too deep.
    const OpSpec* Find(int table);

    void OpenBlock(int kind, std::string label = std::string());
    // The innermost open block: error 12 when there is none, the given
    // error when kind is not 0 and the block is of another kind.
    Block& InnermostBlock(int kind, int error);
    void CloseBlock(int kind);
    void DefineLabel(const std::string& name, std::size_t offset);

    // Formats message n of the "orderiser" texts, framed with the current
    // token, keeps it with the position and abandons the compilation.
    [[noreturn]] void Fail(int message, int position, const std::string* argument = nullptr);
    [[noreturn]] void Fail(int message) { Fail(message, m_lexer.GetTokenOffset()); }

    ByteCode::Writer m_code;
    int m_blockCounter = 0;
    int m_nesting = 0;
    ScriptLexer m_lexer;
    std::unique_ptr<DebugInfo> m_debugInfo;  // of the compilation under way
    std::vector<Block> m_blocks;
    std::map<std::string, std::size_t> m_labels;
    std::vector<LabelReference> m_references;

    // Answers of the dictionary during one compilation. Every name in the
    // dictionary has four characters, so a four-character token, folded to
    // lower case, is the key; a word usually fails through a few tables
    // before it is found, and a script uses the same words again and again.
    struct LookupMemo {
        std::uint32_t key = 0;
        std::uint32_t compilation = 0;  // the entry is valid for this one only
        std::uint8_t known = 0;         // bit t: found[t] holds table t's answer
        const OpSpec* found[6] = {};
    };
    static constexpr std::size_t kMemoSlots = 256;
    std::vector<LookupMemo> m_memo;
    std::uint32_t m_compilation = 0;
    std::string m_errorText;
    int m_errorPosition = -1;
};
