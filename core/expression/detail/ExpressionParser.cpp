/*
 * A recursive descent parser that emits stack code while it reads, without building a syntax tree.
 * Each level parses its operands through the next tighter one, appends its operator after their
 * code and returns whether the value is a number or a vector; from loosest to tightest they run
 * from parseApplication to parsePrimary. All of them share the cursor position_ and the output
 * code_, so the order of calls is the order of the emitted code. A finished `->` call is handed
 * back down the chain through pendingCall_. Errors leave by fail, which throws.
 */
#include "expression/detail/ExpressionParser.h"

#include "expression/BuiltinFunction.h"
#include "expression/ExpressionError.h"
#include "expression/detail/asciiText.h"
#include "expression/detail/expressionNames.h"
#include "expression/detail/readNumberC.h"

#include <algorithm>

namespace velloran::detail {

namespace {

// The index is narrowed to 8 bits, so variable indices must stay below 256.
Instruction variable(int index) {
    return {.op = Opcode::PushVariable, .arg = static_cast<std::uint8_t>(index)};
}
Instruction simple(Opcode op, std::uint8_t arg = 0) { return {.op = op, .arg = arg}; }

constexpr std::string_view comparisonMessage =
    "comparisons are of numbers, not vectors (compare .x, length(...) or dot(...))";

std::string unexpected(char c) { return "unexpected '" + std::string(1, c) + "'"; }

} // namespace

std::string ExpressionParser::Name::written() const { return suffix ? base + '.' + suffix : base; }

// code_ points into the caller's program, which must therefore outlive the parser.
ExpressionParser::ExpressionParser(std::string_view text,
                                   std::span<const ExpressionVariable> nodeVariables,
                                   const ExpressionEnvironment* environment,
                                   ExpressionProgram& program)
    : text_(text), program_(program), code_(&program.code), nodeVariables_(nodeVariables),
      environment_(environment) {}

// Channel names still go to the script's expressions program, while instructions go to its strand
// code. The delegated constructor has already aimed code_ at the former, so it is redirected here.
ExpressionParser::ExpressionParser(std::string_view text, ScriptCompilation& script,
                                   const ExpressionEnvironment* environment)
    : ExpressionParser(text, {}, environment, script.program.expressions) {
    script_ = &script;
    code_ = &script.program.strandCode;
}

// Gives a null character past the end, which lets callers test one or two characters ahead without
// a bounds check.
char ExpressionParser::peek(std::size_t ahead) const {
    const std::size_t at = position_ + ahead;
    return at < text_.size() ? text_[at] : '\0';
}

// Also records where the last token ended. A repeated call finds position_ still at spaceEnd_ and
// leaves tokenEnd_ alone. After "a" and two spaces, the first call sets tokenEnd_ to 1 and
// spaceEnd_ to 3, and a second changes neither; without the test, tokenEnd_ would move to 3.
void ExpressionParser::skipSpace() {
    if (position_ != spaceEnd_)
        tokenEnd_ = position_;
    for (;;) {
        while (!atEnd() && isBlank(text_[position_]))
            ++position_;
        if (!atEnd() && (peek() == '#' || (peek() == '/' && peek(1) == '/'))) {
            while (!atEnd() && text_[position_] != '\n')
                ++position_;
            continue;
        }
        break;
    }
    spaceEnd_ = position_;
}

// Moves the cursor only on success, so a caller may try it and then read the same text another
// way. A leading '$' is accepted but not kept in the name.
bool ExpressionParser::readName(Name& name) {
    std::size_t at = position_;
    if (at < text_.size() && text_[at] == '$')
        ++at;
    if (at >= text_.size() || !(isLetter(text_[at]) || text_[at] == '_'))
        return false;
    const std::size_t begin = at;
    while (at < text_.size() && isNameCharacter(text_[at]))
        ++at;
    name.base.assign(text_, begin, at - begin);
    name.suffix = 0;
    // One component letter is taken as the suffix only if the name ends right after it: `$P.x`
    // gives base P and suffix x, while `$P.xy` stops after P and leaves `.xy` unread.
    if (at + 1 < text_.size() && text_[at] == '.' && componentOf(text_[at + 1]) >= 0 &&
        !(at + 2 < text_.size() && isNameCharacter(text_[at + 2]))) {
        name.suffix = text_[at + 1];
        at += 2;
    }
    position_ = at;
    return true;
}

// A one-line expression is reported by its 1-based position, while scripts and text with line
// feeds get a line and column. Every path throws, so callers rely on it not returning.
void ExpressionParser::fail(std::string_view message) const {
    const std::size_t at = std::min(position_, text_.size());
    if (!script_ && text_.find('\n') == std::string::npos)
        throw ExpressionError("expression '" + text_ + "': " + std::string(message) +
                              " at position " + std::to_string(at + 1));
    const auto line =
        1 + std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    const std::size_t lastLineFeed = at == 0 ? std::string::npos : text_.rfind('\n', at - 1);
    const std::size_t column = lastLineFeed == std::string::npos ? at + 1 : at - lastLineFeed;
    if (script_)
        throw ScriptError(std::string(message), static_cast<std::int32_t>(line),
                          static_cast<std::int32_t>(column));
    throw ExpressionError(std::string(message) + " (line " + std::to_string(line) + ", column " +
                          std::to_string(column) + ")");
}

ValueType ExpressionParser::parseExpressionText() {
    while (parseStatement()) {
    }
    const ValueType type = parseApplication();
    skipSpace();
    // Taken before the optional ';' and the space after it, so the search below covers everything
    // between the value and the leftover text.
    const std::size_t valueEnd = tokenEnd_;
    if (!atEnd() && peek() == ';')
        ++position_;
    skipSpace();
    if (atEnd())
        return type;
    // A line feed before the leftover text suggests a missing ';' and earns the clearer message.
    // If there is none, find gives npos, the largest size, and the comparison is false.
    if (text_.find('\n', valueEnd) < position_)
        fail("expected ';' at the end of the line above (only the last line is the value)");
    fail(unexpected(peek()));
}

// `->` binds loosest: in `a + b->f(1)` the function receives the whole sum. `start` marks where
// the left value's code begins, so parseCall can take the code already emitted as its first
// argument.
ValueType ExpressionParser::parseApplication() {
    DepthRaise raise(*this);
    const std::size_t start = code_->size();
    ValueType type = parseCondition();
    for (;;) {
        skipSpace();
        if (!(peek() == '-' && peek(1) == '>'))
            return type;
        position_ += 2;
        skipSpace();
        Name name;
        if (!readName(name) || name.suffix)
            fail("expected a function's name after '->'");
        skipSpace();
        if (atEnd() || peek() != '(')
            fail("expected '(' after " + name.base +
                 " (-> applies a function: x->clamp(0, 1) is clamp(x, 0, 1))");
        ++position_;
        // The pending flag is raised only after parseCall returns, because the call's own
        // arguments are parsed by the same functions and would consume it.
        pendingType_ = parseCall(name.base, AppliedValue{start, type});
        pendingCall_ = true;
        // Runs the whole chain again with the call's result as its first operand, so that `x->f(1)
        // * 2 + 3` continues with normal precedence.
        type = parseCondition();
    }
}

// No jump is emitted: the code of the condition and of both branches runs, then Select picks one
// of the two values.
ValueType ExpressionParser::parseCondition() {
    DepthRaise raise(*this);
    const ValueType condition = parseOr();
    skipSpace();
    if (atEnd() || peek() != '?')
        return condition;
    ++position_;
    if (condition == ValueType::Vector)
        fail("a condition is a number, not a vector");
    const ValueType thenType = parseApplication();
    const std::size_t thenEnd = code_->size();
    skipSpace();
    if (atEnd() || peek() != ':')
        fail("expected ':'");
    ++position_;
    // This branch stops before `->`, so in `c ? a : b->f()` the function applies to the whole
    // choice. The branch before ':' is parsed as an application and may contain its own `->`.
    const ValueType elseType = parseCondition();
    if (thenType == ValueType::Number && elseType == ValueType::Number) {
        append(simple(Opcode::Select));
        return ValueType::Number;
    }
    // Both branches must be equally wide for SelectVector. A number in the else branch is on top
    // of the stack and can be widened by appending. A number in the then branch lies beneath the
    // else value, so its Splat goes in at thenEnd, before the else code runs.
    if (elseType == ValueType::Number)
        append(simple(Opcode::Splat));
    else if (thenType == ValueType::Number)
        insertInstruction(thenEnd, simple(Opcode::Splat));
    append(simple(Opcode::SelectVector));
    return ValueType::Vector;
}

// Both sides are evaluated; there is no short circuit. Each is first reduced to a truth value by
// comparing it with 0, since adding raw values could cancel: 3 || -3 would sum to 0, but gives 1 +
// 1 > 0.
ValueType ExpressionParser::parseOr() {
    ValueType left = parseAnd();
    for (;;) {
        skipSpace();
        if (!(peek() == '|' && peek(1) == '|'))
            return left;
        position_ += 2;
        if (left == ValueType::Vector)
            fail("|| takes numbers, not vectors");
        // Must come before the right side is parsed, while the left value is still on top of the
        // stack.
        append(pushConstant(0.0f));
        append(simple(Opcode::Infix, OperatorNotEqual));
        if (parseAnd() == ValueType::Vector)
            fail("|| takes numbers, not vectors");
        append(pushConstant(0.0f));
        append(simple(Opcode::Infix, OperatorNotEqual));
        append(simple(Opcode::Infix, OperatorAdd));
        append(pushConstant(0.0f));
        append(simple(Opcode::Infix, OperatorGreater));
        left = ValueType::Number;
    }
}

// Like parseOr it evaluates both sides, but combines the truth values by multiplying, so 2 && 3
// gives 1 and not 6.
ValueType ExpressionParser::parseAnd() {
    ValueType left = parseEquality();
    for (;;) {
        skipSpace();
        if (!(peek() == '&' && peek(1) == '&'))
            return left;
        position_ += 2;
        if (left == ValueType::Vector)
            fail("&& takes numbers, not vectors");
        append(pushConstant(0.0f));
        append(simple(Opcode::Infix, OperatorNotEqual));
        if (parseEquality() == ValueType::Vector)
            fail("&& takes numbers, not vectors");
        append(pushConstant(0.0f));
        append(simple(Opcode::Infix, OperatorNotEqual));
        append(simple(Opcode::Infix, OperatorMultiply));
        left = ValueType::Number;
    }
}

ValueType ExpressionParser::parseEquality() {
    ValueType left = parseComparison();
    for (;;) {
        skipSpace();
        std::uint8_t op = 0;
        if (peek() == '=' && peek(1) == '=')
            op = OperatorEqual;
        else if (peek() == '!' && peek(1) == '=')
            op = OperatorNotEqual;
        else
            return left;
        position_ += 2;
        const ValueType right = parseComparison();
        // Checked only once an operator has been found, so a lone vector passes through this level
        // unchanged.
        if (left == ValueType::Vector || right == ValueType::Vector)
            fail(comparisonMessage);
        append(simple(Opcode::Infix, op));
        left = ValueType::Number;
    }
}

// Comparisons chain from the left on the result of the previous one: 3 > 2 > 1 compares 1 with 1
// and is false.
ValueType ExpressionParser::parseComparison() {
    ValueType left = parseSum();
    for (;;) {
        skipSpace();
        std::uint8_t op = 0;
        std::size_t length = 2;
        // The two-character operators are tested first; otherwise `<=` would be taken as `<` and
        // leave a stray '='.
        if (peek() == '<' && peek(1) == '=') {
            op = OperatorLessEqual;
        } else if (peek() == '>' && peek(1) == '=') {
            op = OperatorGreaterEqual;
        } else if (peek() == '<') {
            op = OperatorLess;
            length = 1;
        } else if (peek() == '>') {
            op = OperatorGreater;
            length = 1;
        } else {
            return left;
        }
        position_ += length;
        const ValueType right = parseSum();
        if (left == ValueType::Vector || right == ValueType::Vector)
            fail(comparisonMessage);
        append(simple(Opcode::Infix, op));
        left = ValueType::Number;
    }
}

ValueType ExpressionParser::parseSum() {
    ValueType left = parseProduct();
    for (;;) {
        skipSpace();
        std::uint8_t op = 0;
        // A '-' followed by '>' is not a subtraction and is left for parseApplication.
        if (peek() == '+')
            op = OperatorAdd;
        else if (peek() == '-' && peek(1) != '>')
            op = OperatorSubtract;
        else
            return left;
        ++position_;
        // The right operand's code is emitted while this argument is evaluated, before
        // emitOperator is entered, so the operator follows both operands.
        left = emitOperator(op, left, parseProduct());
    }
}

ValueType ExpressionParser::parseProduct() {
    ValueType left = parseUnary();
    for (;;) {
        skipSpace();
        std::uint8_t op = 0;
        // A '/' seen here is always a division, because skipSpace has already consumed any `//`
        // comment.
        if (peek() == '*')
            op = OperatorMultiply;
        else if (peek() == '/')
            op = OperatorDivide;
        else if (peek() == '%')
            op = OperatorRemainder;
        else
            return left;
        ++position_;
        left = emitOperator(op, left, parseUnary());
    }
}

ValueType ExpressionParser::parseUnary() {
    DepthRaise raise(*this);
    // After a `->` call the operand already exists, so a sign that follows is a binary operator.
    // Without this test, the '-' in `x->f() - 1` would be read as a negation.
    if (pendingCall_)
        return parsePower();
    skipSpace();
    if (peek() == '-' && peek(1) != '>') {
        ++position_;
        // The operand includes any power, so -2^2 is -(2^2) = -4.
        const ValueType type = parseUnary();
        append(simple(type == ValueType::Number ? Opcode::Negate : Opcode::NegateVector));
        return type;
    }
    if (peek() == '+') {
        ++position_;
        return parseUnary();
    }
    if (peek() == '!' && peek(1) != '=') {
        ++position_;
        if (parseUnary() == ValueType::Vector)
            fail("! takes a number, not a vector");
        append(pushConstant(0.0f));
        append(simple(Opcode::Infix, OperatorEqual));
        return ValueType::Number;
    }
    // `~x` is 1 - x, computed as -x + 1: 0.25 gives 0.75. A vector is treated componentwise.
    if (peek() == '~') {
        ++position_;
        const ValueType type = parseUnary();
        append(simple(type == ValueType::Number ? Opcode::Negate : Opcode::NegateVector));
        append(pushConstant(1.0f));
        if (type == ValueType::Number)
            append(simple(Opcode::Infix, OperatorAdd));
        else
            append({.op = Opcode::InfixVector, .arg = OperatorAdd, .count = 1});
        return type;
    }
    return parsePower();
}

// The exponent is parsed as a unary, which allows 2^-1 and groups from the right: 2^3^2 is 2^9 =
// 512.
ValueType ExpressionParser::parsePower() {
    const ValueType base = parsePostfix(parsePrimary());
    skipSpace();
    if (peek() != '^')
        return base;
    ++position_;
    return emitOperator(OperatorPower, base, parseUnary());
}

ValueType ExpressionParser::parsePostfix(ValueType type) {
    for (;;) {
        if (peek() == '[') {
            if (type == ValueType::Number)
                fail("a number has no components to index");
            ++position_;
            const std::size_t start = code_->size();
            if (parseApplication() == ValueType::Vector)
                fail("a vector's index is a number");
            skipSpace();
            if (peek() != ']')
                fail("expected ']' after the index");
            ++position_;
            const CallArgument index{start, ValueType::Number, code_->size()};
            float value = 0.0f;
            // A constant index is resolved now: its code is removed, because Component carries the
            // index in the instruction itself.
            if (foldRange(index, &value, 1)) {
                // Constants are held to a stricter rule than computed indices. A constant 1.5 or 3
                // is an error, whereas at run time 1.5 is truncated to 1 and 3 reads as 0.
                if (!(value == 0.0f || value == 1.0f || value == 2.0f))
                    fail("a vector's index is 0, 1 or 2");
                eraseCode(index.start, index.end);
                append(simple(Opcode::Component, static_cast<std::uint8_t>(value)));
            } else {
                // The four arguments are the vector's three floats and the index on top of them.
                append({.op = Opcode::Call, .arg = BuiltinIndexOf, .count = 4, .width = 1});
            }
            type = ValueType::Number;
        } else if (peek() == '.' && componentOf(peek(1)) >= 0 && !isNameCharacter(peek(2))) {
            if (type == ValueType::Number)
                fail(std::string("a number has no .") + peek(1));
            append(simple(Opcode::Component, static_cast<std::uint8_t>(componentOf(peek(1)))));
            position_ += 2;
            type = ValueType::Number;
        } else {
            return type;
        }
    }
}

ValueType ExpressionParser::parsePrimary() {
    // Uses up the pending result without reading any text. The flag must be cleared here, or the
    // next operand would be taken for the same call.
    if (pendingCall_) {
        pendingCall_ = false;
        return pendingType_;
    }
    skipSpace();
    if (atEnd())
        fail("unexpected end");
    const char c = peek();
    if (c == '(') {
        ++position_;
        const ValueType type = parseApplication();
        skipSpace();
        if (peek() != ')')
            fail("expected ')'");
        ++position_;
        return type;
    }
    if (c == '[')
        return parseVectorLiteral();
    if (isDigit(c) || c == '.')
        return parseNumber();
    if (c == '"' || c == '\'')
        fail("text in quotes names a map, in map(\"name\")");
    if (isLetter(c) || c == '_' || c == '$') {
        Name name;
        if (!readName(name))
            fail("expected a name after '$'");
        if (script_)
            extendDottedName(name);
        skipSpace();
        if (peek() == '(') {
            ++position_;
            // If a component suffix was split off the name, written() joins it on again, so the
            // call is looked up by its full dotted name.
            return parseCall(name.written(), std::nullopt);
        }
        return parseNameReference(name);
    }
    fail(unexpected(c));
}

ValueType ExpressionParser::parseNumber() {
    double value = 0.0;
    const std::size_t length = readNumberC(text_.c_str() + position_, value);
    if (length == 0)
        fail("bad number");
    position_ += length;
    append(pushConstant(static_cast<float>(value)));
    return ValueType::Number;
}

// Emits no instruction of its own: the three component values, left on the stack in x, y, z order,
// are the vector.
ValueType ExpressionParser::parseVectorLiteral() {
    ++position_;
    for (int component = 0; component < 3; ++component) {
        if (parseApplication() == ValueType::Vector)
            fail("a vector's components are numbers");
        skipSpace();
        if (component < 2) {
            if (peek() != ',')
                fail("a vector is [x, y, z]: expected ','");
        } else if (peek() != ']') {
            fail("a vector is [x, y, z]: expected ']'");
        }
        ++position_;
    }
    return ValueType::Vector;
}

const float* ExpressionParser::nodeVariable(std::string_view name) const {
    for (const ExpressionVariable& variable : nodeVariables_)
        if (variable.name == name)
            return &variable.value;
    return nullptr;
}

// The node's own variables come first and so hide built-in names. Their current values are baked
// into the code as constants, so a later change needs a new parse. An empty result means the name
// is unknown here, and the caller decides what follows.
std::optional<ValueType> ExpressionParser::compileKnownName(const std::string& name) {
    if (const float* value = nodeVariable(name)) {
        append(pushConstant(*value));
        return ValueType::Number;
    }
    // The .x entry alone marks a vector; a missing .y or .z reads as 0.
    if (nodeVariable(name + ".x")) {
        for (const char* component : {".x", ".y", ".z"}) {
            const float* value = nodeVariable(name + component);
            append(pushConstant(value ? *value : 0.0f));
        }
        return ValueType::Vector;
    }
    const std::string_view mapped = aliasedName(name);
    if (const VectorVariable* vector = findVectorVariable(mapped)) {
        for (int k = 0; k < 3; ++k)
            append(variable(vector->first + k));
        return ValueType::Vector;
    }
    if (mapped == "F") {
        append(variable(frameVariable));
        return ValueType::Number;
    }
    if (const int index = expressionVariableIndex(mapped); index >= 0) {
        append(variable(index));
        return ValueType::Number;
    }
    if (mapped == "pi") {
        append(pushConstant(3.1415927f));
        return ValueType::Number;
    }
    return std::nullopt;
}

// Lookup order decides which meaning wins: script names, variables defined in the text, node
// variables, then built-in ones. A plain name that matches nothing becomes a channel read, so a
// misspelt name is not an error here, while an unknown name with a component is.
ValueType ExpressionParser::parseNameReference(const Name& name) {
    if (script_)
        if (const std::optional<ValueType> type = readScriptName(name))
            return *type;
    if (!name.suffix) {
        if (const auto found = variables_.find(name.base); found != variables_.end()) {
            inlineVariable(name.base, *found->second);
            return found->second->type;
        }
        if (const std::optional<ValueType> type = compileKnownName(name.base))
            return *type;
        if (const std::string_view message = compatibilityMessage(aliasedName(name.base));
            !message.empty())
            fail(message);
        append({.op = Opcode::PushChannel, .slot = channelSlot(name.base)});
        return ValueType::Number;
    }
    const int component = componentOf(name.suffix);
    if (const auto found = variables_.find(name.base); found != variables_.end()) {
        const VariableDefinition& definition = *found->second;
        // An error stored with the definition is raised before the type test, whose message would
        // otherwise hide the real cause.
        if (!definition.deferredError.empty())
            fail(definition.deferredError);
        if (definition.type != ValueType::Vector)
            fail("$" + name.base + " is a number: it has no ." + name.suffix);
        inlineVariable(name.base, definition);
        append(simple(Opcode::Component, static_cast<std::uint8_t>(component)));
        return ValueType::Number;
    }
    // The exact dotted name is tried before any alias is applied, so a node's own `P.x` wins over
    // the built-in vector's component.
    if (const float* value = nodeVariable(name.written())) {
        append(pushConstant(*value));
        return ValueType::Number;
    }
    const std::string_view mapped = aliasedName(name.base);
    if (const std::string_view message = compatibilityMessage(mapped); !message.empty())
        fail(message);
    if (const VectorVariable* vector = findVectorVariable(mapped)) {
        append(variable(vector->first + component));
        return ValueType::Number;
    }
    fail("unknown vector $" + name.base);
}

// A slot is the name's index in channelNames, and repeated reads of a channel share one slot. The
// list and the map must grow together, and the size is checked first so that the narrowing cast
// cannot wrap onto an earlier slot.
std::uint16_t ExpressionParser::channelSlot(const std::string& name) {
    if (const auto found = channelSlots_.find(name); found != channelSlots_.end())
        return found->second;
    std::vector<std::string>& names = program_.channelNames;
    // Slots are 16 bits wide.
    if (names.size() >= maxTableEntries)
        fail("the expression reads too many channels (65535 at most)");
    const auto slot = static_cast<std::uint16_t>(names.size());
    names.push_back(name);
    channelSlots_.emplace(name, slot);
    return slot;
}

} // namespace velloran::detail
