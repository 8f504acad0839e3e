/*
 * Edits the flat instruction list that code_ points to while an expression is being compiled.
 * Operands come before their operator, so an argument's code is one contiguous range that can be
 * tested, moved or copied on its own. Positions are plain indexes and go stale as soon as earlier
 * code grows or shrinks.
 */
#include "expression/detail/ExpressionParser.h"

#include "expression/detail/foldConstant.h"

#include <algorithm>

namespace velloran::detail {

namespace {

std::string tooLongOnceRead(const std::string& name) {
    return "the expression is too long once $" + name +
           " is put in where it is read (1048576 operations at most): read it in fewer places";
}

} // namespace

// Code from the position onwards moves up by one. A position equal to the list's size appends.
void ExpressionParser::insertInstruction(std::size_t position, const Instruction& instruction) {
    code_->insert(code_->begin() + static_cast<std::ptrdiff_t>(position), instruction);
}

void ExpressionParser::eraseCode(std::size_t start, std::size_t end) {
    code_->erase(code_->begin() + static_cast<std::ptrdiff_t>(start),
                 code_->begin() + static_cast<std::ptrdiff_t>(end));
}

// Both operands must already be in the code, left before right. The mask marks which are vectors,
// 1 for the left and 2 for the right, so 2 * v gives 2 and v * v gives 3, and the number needs no
// Splat.
ValueType ExpressionParser::emitOperator(std::uint8_t op, ValueType left, ValueType right) {
    if (left == ValueType::Number && right == ValueType::Number) {
        append({.op = Opcode::Infix, .arg = op});
        return ValueType::Number;
    }
    const auto mask = static_cast<std::uint8_t>((left == ValueType::Vector ? 1 : 0) +
                                                (right == ValueType::Vector ? 2 : 0));
    append({.op = Opcode::InfixVector, .arg = op, .count = mask});
    return ValueType::Vector;
}

// Tests whether the range is constant and leaves the code as it is; out needs room for width
// floats.
bool ExpressionParser::foldRange(const CallArgument& argument, float* out, int width) const {
    return foldConstant(
        std::span<const Instruction>(*code_).subspan(argument.start, argument.end - argument.start),
        out, width);
}

void ExpressionParser::countInlined(const std::string& name, std::size_t instructions) {
    inlined_ += instructions;
    if (inlined_ > maxInlinedInstructions)
        fail(tooLongOnceRead(name));
}

// Every read copies the whole definition, so a variable of 10 instructions read three times adds
// 30. The size is tested before the copy, against the list being written; countInlined tests the
// running total.
void ExpressionParser::inlineVariable(const std::string& name,
                                      const VariableDefinition& definition) {
    if (!definition.deferredError.empty())
        fail(definition.deferredError);
    if (code_->size() + definition.code.size() > maxExpressionCode)
        fail(tooLongOnceRead(name));
    countInlined(name, definition.code.size());
    code_->insert(code_->end(), definition.code.begin(), definition.code.end());
}

// Turns (x, a, b) into (a, b, x). The order is kept only when the first two are constant and the
// third is not, so three constants are rotated too. The ranges must be adjacent.
void ExpressionParser::rotateArguments(std::vector<CallArgument>& arguments) {
    float folded = 0.0f;
    const bool first = foldRange(arguments[0], &folded, 1);
    const bool second = foldRange(arguments[1], &folded, 1);
    const bool third = foldRange(arguments[2], &folded, 1);
    if (first && second && !third)
        return;
    const CallArgument a = arguments[0];
    const CallArgument b = arguments[1];
    const CallArgument c = arguments[2];
    std::rotate(code_->begin() + static_cast<std::ptrdiff_t>(a.start),
                code_->begin() + static_cast<std::ptrdiff_t>(b.start),
                code_->begin() + static_cast<std::ptrdiff_t>(c.end));
    const std::size_t bLength = b.end - b.start;
    const std::size_t cLength = c.end - c.start;
    // With lengths 4, 1, 1 starting at 10, the new ranges are 10 to 11, 11 to 12 and 12 to 16.
    arguments[0] = {a.start, b.type, a.start + bLength};
    arguments[1] = {a.start + bLength, c.type, a.start + bLength + cLength};
    arguments[2] = {a.start + bLength + cLength, a.type, c.end};
}

} // namespace velloran::detail
