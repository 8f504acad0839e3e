#pragma once

#include "expression/ExpressionEnvironment.h"
#include "expression/ExpressionProgram.h"
#include "expression/Instruction.h"
#include "expression/ScriptParam.h"
#include "expression/detail/ScriptProgram.h"
#include "expression/parseExpressionVariables.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velloran::detail {

// The static type of an expression or sub-expression.
enum class ValueType : std::uint8_t { Number = 0, Vector = 1 };

// A `$` variable while an expression compiles: its code is put in wherever it is read. A
// definition with a deferred error has no code; the error is raised where it is read.
struct VariableDefinition {
    std::vector<Instruction> code;
    ValueType type = ValueType::Number;
    std::string deferredError;
};

// Compiled instructions copied by putting `$` variables and merged ifs in, over one
// compilation: bounds what a short text can make the compiler hold (about 100 MB).
inline constexpr std::size_t maxInlinedInstructions = 8388608;

// Rule nesting of one text; each level of parentheses costs three.
inline constexpr int maxNesting = 200;

// Entries of the channel, map, curve and ramp tables: slots are 16 bits wide.
inline constexpr std::size_t maxTableEntries = 65535;

// The instruction that pushes `value`.
inline Instruction pushConstant(float value) {
    return {.op = Opcode::PushConstant, .value = value};
}

// What a script's compilation knows besides the text: lives for one compileScript.
struct ScriptCompilation {
    struct Local {
        std::uint16_t first = 0;
        ValueType type = ValueType::Number;
        bool counter = false;
    };

    std::span<const ScriptParam> params;
    ScriptProgram& program;
    std::set<std::string> writes;
    // One table for the whole script: a local of the strand block is the same register in the
    // point block.
    std::map<std::string, Local> locals;
    bool pointBlock = false;
};

// The operator index of a compound assignment's character (+ - * / % ^), or -1.
int compoundOperatorOf(char c);

// Compiles one expression text in one pass, straight into the program's code and side tables:
// there is no lexer and no tree. Lives for one compilation; every error is an ExpressionError.
class ExpressionParser {
public:
    // The environment (may be null) serves map reads through its resolver; the node variables
    // compile to constants.
    ExpressionParser(std::string_view text, std::span<const ExpressionVariable> nodeVariables,
                     const ExpressionEnvironment* environment, ExpressionProgram& program);

    // Statement lines, the value, an optional ";", the end; returns the value's type and leaves
    // the value's code in the program. Throws ExpressionError with the message and its place.
    ValueType parseExpressionText();

    // Script mode: the same parser with the script's names, builtins and statements, writing
    // each block into the compilation's program. Every error is a ScriptError with its place.
    ExpressionParser(std::string_view text, ScriptCompilation& script,
                     const ExpressionEnvironment* environment);

    // The blocks of a script: a per strand block, then a per point block, each at most once.
    void parseScript();

private:
    struct Name {
        std::string base;
        // x, y, z, r, g or b when the name carries a component suffix; 0 otherwise.
        char suffix = 0;
        std::string written() const;
    };
    struct CallArgument {
        std::size_t start = 0;
        ValueType type = ValueType::Number;
        std::size_t end = 0;
    };
    struct AppliedValue {
        std::size_t start = 0;
        ValueType type = ValueType::Number;
    };
    using Definition = std::shared_ptr<const VariableDefinition>;
    using Definitions = std::map<std::string, Definition>;
    // The names an if branch assigns, each with its definition from before the branch (null
    // for none), so the branch can be undone without copying every definition.
    struct Branch {
        Definitions before;
    };
    class DepthRaise;

    // Lexical helpers (ExpressionParser.cpp).
    bool atEnd() const { return position_ >= text_.size(); }
    char peek(std::size_t ahead = 0) const;
    void skipSpace();
    bool readName(Name& name);
    [[noreturn]] void fail(std::string_view message) const;

    // Grammar (ExpressionParser.cpp).
    ValueType parseApplication();
    ValueType parseCondition();
    ValueType parseOr();
    ValueType parseAnd();
    ValueType parseEquality();
    ValueType parseComparison();
    ValueType parseSum();
    ValueType parseProduct();
    ValueType parseUnary();
    ValueType parsePower();
    ValueType parsePostfix(ValueType type);
    ValueType parsePrimary();
    ValueType parseNumber();
    ValueType parseVectorLiteral();
    ValueType parseNameReference(const Name& name);
    std::optional<ValueType> compileKnownName(const std::string& name);
    const float* nodeVariable(std::string_view name) const;
    std::uint16_t channelSlot(const std::string& name);

    // Code operations (ExpressionParserCode.cpp).
    void append(const Instruction& instruction) { code_->push_back(instruction); }
    void insertInstruction(std::size_t position, const Instruction& instruction);
    void eraseCode(std::size_t start, std::size_t end);
    ValueType emitOperator(std::uint8_t op, ValueType left, ValueType right);
    bool foldRange(const CallArgument& argument, float* out, int width) const;
    void inlineVariable(const std::string& name, const VariableDefinition& definition);
    void countInlined(const std::string& name, std::size_t instructions);
    void rotateArguments(std::vector<CallArgument>& arguments);

    // Calls and map reads (ExpressionParserCalls.cpp).
    ValueType parseCall(const std::string& name, std::optional<AppliedValue> applied);
    ValueType parseMapCall(std::int32_t id, const std::string& name);
    std::string readQuoted();
    ValueType emitMathCall(std::int32_t id, const std::string& name,
                           const std::vector<CallArgument>& arguments);
    ValueType emitTypedCall(std::int32_t id, const std::string& name,
                            const std::vector<CallArgument>& arguments);

    // Curves (ExpressionParserCurves.cpp).
    bool isKeyedCurve(const std::vector<CallArgument>& arguments) const;
    ValueType parseCallArguments(std::int32_t id, const std::string& name,
                                 const std::vector<CallArgument>& arguments);
    std::vector<float> foldCurveKeys(std::int32_t id, const std::string& name,
                                     const std::vector<CallArgument>& arguments);

    // Statements (ExpressionParserStatements.cpp).
    bool parseStatement();
    void parseIf();
    void parseBlock();
    void parseStatements();
    Definitions closeBranch(const Branch& branch);
    void assignVariable(const std::string& name, Definition definition);
    Definition branchValue(const std::string& name, const Definition& inBranch);
    Definition mergeIfBranches(const std::vector<Instruction>& condition, const std::string& name,
                               const Definition& thenDefinition, const Definition& elseDefinition);

    // Script names and builtins (ExpressionParserScriptNames.cpp).
    struct AssignTarget {
        std::uint16_t first = 0;
        ValueType type = ValueType::Number;
        bool exists = false;
    };
    void extendDottedName(Name& name);
    std::optional<ValueType> readScriptName(const Name& name);
    std::optional<ValueType> parseScriptCall(const std::string& name,
                                             std::optional<AppliedValue> applied);
    ValueType emitLoadComponent(std::uint16_t first, ValueType type, char suffix,
                                const std::string& subject);
    const ScriptParam* scriptParam(const std::string& name, std::uint16_t* slot = nullptr) const;
    ScriptChannelSlot& channelSlotOf(const std::string& channel);

    // Script statements (ExpressionParserScript.cpp).
    void parseScriptStatements();
    void parseScriptStatement();
    void parseScriptIf();
    void parseScriptBody(const std::string& what);
    void parseFor();
    void parseLoopBound();
    void compileAssignment(const Name& name, int op);
    AssignTarget assignTarget(const std::string& base, bool compound);
    void checkWrites(const std::string& entry);
    std::size_t emitJump(Opcode op);
    void patchJump(std::size_t jump);
    std::uint16_t allocateRegisters(std::size_t count);

    std::string text_;
    std::size_t position_ = 0;
    int depth_ = 0;
    ExpressionProgram& program_;
    // The list being written: the program's code, or a statement's or condition's own.
    std::vector<Instruction>* code_;
    std::span<const ExpressionVariable> nodeVariables_;
    const ExpressionEnvironment* environment_ = nullptr;
    Definitions variables_;
    Branch* assigned_ = nullptr;
    bool pendingCall_ = false;
    ValueType pendingType_ = ValueType::Number;
    // Where the last token ended and the last run of blanks ended, so the top level can tell
    // whether a line feed follows the value.
    std::size_t tokenEnd_ = 0;
    std::size_t spaceEnd_ = static_cast<std::size_t>(-1);
    std::size_t inlined_ = 0;
    // Slots of the names already in the channel and map tables.
    std::unordered_map<std::string, std::uint16_t> channelSlots_;
    std::unordered_map<std::string, std::uint16_t> mapSlots_;
    // Set in script mode only.
    ScriptCompilation* script_ = nullptr;
};

// Raised on entry to the application, conditional and unary rules and to every statement and
// if, so that no rule recurses without it.
class ExpressionParser::DepthRaise {
public:
    explicit DepthRaise(ExpressionParser& parser) : parser_(parser) {
        if (++parser_.depth_ > maxNesting)
            parser_.fail("nested too deeply");
    }
    ~DepthRaise() { --parser_.depth_; }
    DepthRaise(const DepthRaise&) = delete;
    DepthRaise& operator=(const DepthRaise&) = delete;

private:
    ExpressionParser& parser_;
};

// Prepares a keyed curve: sorts the keys by position (stably), sets the tangents from the
// neighbours and limits them on monotone segments.
void prepareCurveKeys(std::vector<CurveKey>& keys);

} // namespace velloran::detail
