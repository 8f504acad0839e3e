/*
 * Compiles a single expression without the script layer and runs it on one element, for the tests
 * that include it. The parser writes instructions into the program, the value type it returns
 * picks the number or the vector interpreter, and errors surface either as exceptions or, through
 * a wrapper, as text. Small builders make instructions by hand for tests that bypass the parser.
 */
#pragma once

#include "expression/ExpressionEnvironment.h"
#include "expression/ExpressionInputs.h"
#include "expression/ExpressionProgram.h"
#include "expression/Instruction.h"
#include "expression/detail/ExpressionParser.h"
#include "expression/interpret.h"
#include "expression/parseExpressionVariables.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velloran {

// googletest finds this by argument-dependent lookup, so it stays in Instruction's namespace. The
// casts print the byte fields as numbers, not characters.
inline void PrintTo(const Instruction& i, std::ostream* os) {
    *os << "{op " << int(i.op) << ", arg " << int(i.arg) << ", count " << int(i.count) << ", width "
        << int(i.width) << ", slot " << i.slot << ", value " << i.value << "}";
}

namespace testing_expression {

struct Compiled {
    ExpressionProgram program;
    // evaluate() reads it to choose between one and three result floats.
    detail::ValueType type = detail::ValueType::Number;
};

inline Compiled compileText(const std::string& text,
                            const std::vector<ExpressionVariable>& variables = {},
                            const ExpressionEnvironment* environment = nullptr) {
    Compiled compiled;
    detail::ExpressionParser parser(text, variables, environment, compiled.program);
    // Throws on a bad text, so a Compiled that is returned holds a finished program.
    compiled.type = parser.parseExpressionText();
    return compiled;
}

// The whole error text of compiling the text, or "" when it compiles.
inline std::string compileError(const std::string& text,
                                const std::vector<ExpressionVariable>& variables = {},
                                const ExpressionEnvironment* environment = nullptr) {
    try {
        compileText(text, variables, environment);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// The code's value as the machine leaves it for a number (the x of a vector), made finite.
inline float evaluate(const Compiled& compiled, const ExpressionInputs& inputs = {}) {
    // Reports code deeper than the interpreter's stack, but doesn't stop the run.
    EXPECT_LE(maxStackDepth(compiled.program.code), maxStackFloats);
    if (compiled.type == detail::ValueType::Vector) {
        Vec3f out;
        interpretVector(compiled.program.code, inputs, compiled.program.tables(), out);
        return finiteOrZero(out.x);
    }
    float out = 0.0f;
    interpretNumber(compiled.program.code, inputs, compiled.program.tables(), out);
    return finiteOrZero(out);
}

// The error text of compiling `text` when it fails with `message` at 1-based `position`.
inline std::string errorAt(const std::string& text, const std::string& message, int position) {
    return "expression '" + text + "': " + message + " at position " + std::to_string(position);
}

inline float evaluateText(const std::string& text, const ExpressionInputs& inputs = {}) {
    return evaluate(compileText(text), inputs);
}

inline Instruction push(float value) { return {.op = Opcode::PushConstant, .value = value}; }
// index is the variable's position among the expression variables and has to fit in a byte.
inline Instruction variable(int index) {
    return {.op = Opcode::PushVariable, .arg = static_cast<std::uint8_t>(index)};
}
// slot and value are left at Instruction's own defaults.
inline Instruction op(Opcode code, int arg = 0, int count = 0, int width = 1) {
    return {.op = code,
            .arg = static_cast<std::uint8_t>(arg),
            .count = static_cast<std::uint8_t>(count),
            .width = static_cast<std::uint8_t>(width)};
}

} // namespace testing_expression
} // namespace velloran
