/*
 * Tests how the parser turns expressions without statements into stack code. Tables of short texts
 * are compiled and compared with exact error messages and places, exact instruction lists, result
 * types or computed values, so a changed message or code shape fails here even where the value
 * stays the same. The helpers of compileText.h do the compiling and evaluating. The last two tests
 * cover what surrounds the parser: the process's locale, and compilations running at the same
 * time.
 */
#include "expression/detail/ExpressionParser.h"

#include "compileText.h"
#include "expression/ExpressionError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <thread>
#include <vector>

namespace velloran {
namespace {

using namespace testing_expression;
using Code = std::vector<Instruction>;

const std::string comparisons =
    "comparisons are of numbers, not vectors (compare .x, length(...) or dot(...))";

TEST(ExpressionParser, ErrorsNameTheProblemAndItsPlace) {
    // Positions count bytes from 1. An unexpected character is reported where it stands, as 3 in
    // "u v", while a value of the wrong kind is noticed once it has been read, so "P[3]" fails at
    // 5, past the bracket. A blank before an index is accepted after a name but not after a
    // parenthesis, where "(P) [1]" fails at the bracket. For a character of two bytes the message
    // shows the first byte alone.
    const struct {
        std::string text;
        std::string message;
        int position;
    } cases[] = {
        {"", "unexpected end", 1},
        {"1 +", "unexpected end", 4},
        {"# only a comment", "unexpected end", 17},
        {"u v", "unexpected 'v'", 3},
        {"u;;", "unexpected ';'", 3},
        {"P[3]", "a vector's index is 0, 1 or 2", 5},
        {"P[0.5]", "a vector's index is 0, 1 or 2", 7},
        {"P[0][1]", "a number has no components to index", 5},
        {"P[P]", "a vector's index is a number", 4},
        {"P[1", "expected ']' after the index", 4},
        {"(u).x", "a number has no .x", 4},
        {"u.x", "unknown vector $u", 4},
        {"foo.b", "unknown vector $foo", 6},
        {"(P) [1]", "unexpected '['", 5},
        {"[1, 2]", "a vector is [x, y, z]: expected ','", 6},
        {"[1, 2, 3, 4]", "a vector is [x, y, z]: expected ']'", 9},
        {"[P, 1, 2]", "a vector's components are numbers", 3},
        {"P < 1", comparisons, 6},
        {"[1, 2, 3] == P", comparisons, 15},
        {"!P", "! takes a number, not a vector", 3},
        {"P ? 1 : 0", "a condition is a number, not a vector", 4},
        {"u ? 1", "expected ':'", 6},
        {"P && 1", "&& takes numbers, not vectors", 5},
        {"1 || P", "|| takes numbers, not vectors", 7},
        {"(1", "expected ')'", 3},
        {".", "bad number", 1},
        {"'a'", "text in quotes names a map, in map(\"name\")", 1},
        {"\"a\"", "text in quotes names a map, in map(\"name\")", 1},
        {"x->clamp",
         "expected '(' after clamp (-> applies a function: x->clamp(0, 1) is clamp(x, 0, 1))", 9},
        {"x->(1)", "expected a function's name after '->'", 4},
        {"x->P.x()", "expected a function's name after '->'", 7},
        {"x->", "expected a function's name after '->'", 4},
        {"$1", "expected a name after '$'", 1},
        {"$n = 1; $n.x", "$n is a number: it has no .x", 13},
        {"Nref",
         "XGen's $Nref (the reference normal) has no Velloran equivalent: $N is the "
         "scalp's normal",
         5},
        {"dPdv + 1",
         "XGen's surface derivatives ($dPdu, $dPdv) are not available: build a "
         "direction from $N, e.g. cross($N, [0, 1, 0])",
         6},
        {"Cs",
         "XGen's $Cs (the region color) has no Velloran equivalent: read a painted map "
         "with cmap(\"name\")",
         3},
        {"u @", "unexpected '@'", 3},
        {"u \xC3\xA9", "unexpected '\xC3'", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileError(c.text), errorAt(c.text, c.message, c.position)) << c.text;
}

TEST(ExpressionParser, ErrorsOfTextsOfSeveralLinesGiveLineAndColumn) {
    // On one line the same two names give "unexpected 'v'"; the newline between them is what
    // brings the hint about ';'.
    EXPECT_EQ(compileError("u\nv"), "expected ';' at the end of the line above (only the last "
                                    "line is the value) (line 2, column 1)");
    // The last line has three characters, so the missing parenthesis is reported in column 4, one
    // past the end.
    EXPECT_EQ(compileError("u *\n  (v +\n  P"), "expected ')' (line 3, column 4)");
    // A line that begins with an operator continues the one before, so the error is the bracket
    // and not a missing ';'.
    EXPECT_EQ(compileError("u\n+ ]"), "unexpected ']' (line 2, column 3)");
}

std::string parentheses(int count) {
    return std::string(static_cast<std::size_t>(count), '(') + "1" +
           std::string(static_cast<std::size_t>(count), ')');
}

TEST(ExpressionParser, NestingIsLimited) {
    // 65 levels are the most that compile. With 66 the error is at position 67, on the 1, after
    // all the opening parentheses have been read.
    EXPECT_EQ(evaluate(compileText(parentheses(65))), 1);
    EXPECT_EQ(compileError(parentheses(66)), errorAt(parentheses(66), "nested too deeply", 67));
}

TEST(ExpressionParser, CodeOfOperatorsAndComponents) {
    // The code is in postfix order, and operators on constants are not folded: "2^-1" keeps its
    // four instructions. A component of a named vector is one variable read, whereas the same
    // component of a parenthesised vector pushes all three floats and picks one. An index has to
    // be known while compiling to become a Component, as 1 + 1 becomes 2; P[u] needs a Call
    // instead. Both sides of && and || and both values of ?: are computed, with no jumps. For ||
    // the two truth values are added and compared with 0, so 1 + 1 still gives 1.
    const struct {
        const char* text;
        Code code;
    } cases[] = {
        {"-2^2", {push(2), push(2), op(Opcode::Infix, OperatorPower), op(Opcode::Negate)}},
        {"2^-1", {push(2), push(1), op(Opcode::Negate), op(Opcode::Infix, OperatorPower)}},
        {"P.x", {variable(2)}},
        {"$P.y", {variable(3)}},
        {"N.b", {variable(7)}},
        {"(P).x", {variable(2), variable(3), variable(4), op(Opcode::Component, 0)}},
        {"P[1]", {variable(2), variable(3), variable(4), op(Opcode::Component, 1)}},
        {"P [1 + 1]", {variable(2), variable(3), variable(4), op(Opcode::Component, 2)}},
        {"P[u]", {variable(2), variable(3), variable(4), variable(0), op(Opcode::Call, 76, 4, 1)}},
        {"u > 0.5 ? P : 0",
         {variable(0), push(0.5f), op(Opcode::Infix, OperatorGreater), variable(2), variable(3),
          variable(4), push(0), op(Opcode::Splat), op(Opcode::SelectVector)}},
        {"u > 0.5 ? 0 : P",
         {variable(0), push(0.5f), op(Opcode::Infix, OperatorGreater), push(0), op(Opcode::Splat),
          variable(2), variable(3), variable(4), op(Opcode::SelectVector)}},
        {"u ? 1 : 2", {variable(0), push(1), push(2), op(Opcode::Select)}},
        {"P - 1", {variable(2), variable(3), variable(4), push(1), op(Opcode::InfixVector, 1, 1)}},
        {"2 * N", {push(2), variable(5), variable(6), variable(7), op(Opcode::InfixVector, 2, 2)}},
        {"!u", {variable(0), push(0), op(Opcode::Infix, OperatorEqual)}},
        {"~u", {variable(0), op(Opcode::Negate), push(1), op(Opcode::Infix, OperatorAdd)}},
        {"+u", {variable(0)}},
        {"u && v",
         {variable(0), push(0), op(Opcode::Infix, OperatorNotEqual), variable(1), push(0),
          op(Opcode::Infix, OperatorNotEqual), op(Opcode::Infix, OperatorMultiply)}},
        {"u || v",
         {variable(0), push(0), op(Opcode::Infix, OperatorNotEqual), variable(1), push(0),
          op(Opcode::Infix, OperatorNotEqual), op(Opcode::Infix, OperatorAdd), push(0),
          op(Opcode::Infix, OperatorGreater)}},
        {"Pg", {variable(2), variable(3), variable(4)}},
        {"Prefw.z", {variable(30)}},
        {"$u", {variable(0)}},
        {"faceid", {variable(27)}},
        {"F", {variable(24)}},
        {"pi", {push(3.1415927f)}},
        {".5", {push(0.5f)}},
        {"1e3", {push(1000)}},
        {"0x10", {push(16)}},
        {"u # a comment\n* 0.5", {variable(0), push(0.5f), op(Opcode::Infix, OperatorMultiply)}},
        {"u // a comment", {variable(0)}},
        {"u;", {variable(0)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileText(c.text).program.code, c.code) << c.text;
}

TEST(ExpressionParser, ArrowAppliesTheFunctionToTheValueBefore) {
    // The arrow takes the whole sum before it, so "x + y -> sin()" is sin(x + y). What follows the
    // call then applies to its result: "x->sin() * 2" doubles the sine, and a trailing .y picks a
    // component of the returned vector.
    const struct {
        const char* arrow;
        const char* call;
    } cases[] = {
        {"x -> clamp(0, 1)", "clamp(x, 0, 1)"}, {"x + y -> sin()", "sin(x + y)"},
        {"x->sin() * 2", "sin(x) * 2"},         {"x->sin()->cos()", "cos(sin(x))"},
        {"$P->max(N).y", "max(P, N).y"},        {"u->sin() > 0 ? 1 : 2", "sin(u) > 0 ? 1 : 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileText(c.arrow).program.code, compileText(c.call).program.code) << c.arrow;
}

TEST(ExpressionParser, NamesWithoutAMeaningReadChannels) {
    // Slots are numbered in order of first appearance, and a repeated name shares its slot. The
    // code is density, 2, multiply, density, add, spread, add, so the channel reads are at 0, 3
    // and 5.
    const Compiled compiled = compileText("density * 2 + density + $spread");
    EXPECT_EQ(compiled.program.channelNames, (std::vector<std::string>{"density", "spread"}));
    EXPECT_EQ(compiled.program.code[0], (Instruction{.op = Opcode::PushChannel, .slot = 0}));
    EXPECT_EQ(compiled.program.code[3], (Instruction{.op = Opcode::PushChannel, .slot = 0}));
    EXPECT_EQ(compiled.program.code[5], (Instruction{.op = Opcode::PushChannel, .slot = 1}));
    // "if" and "else" are names outside statements.
    EXPECT_EQ(compileText("if + else").program.channelNames,
              (std::vector<std::string>{"if", "else"}));
}

TEST(ExpressionParser, NodeVariablesCompileToConstants) {
    // Names with component suffixes make up a vector, here under both spellings, so that c.g and
    // c.y each find their value. The u entry takes precedence over the built-in variable: the text
    // "u" pushes 7 and reads no slot.
    const std::vector<ExpressionVariable> variables = {{"c.x", 1},     {"c.r", 1}, {"c.y", 2},
                                                       {"c.g", 2},     {"c.z", 3}, {"c.b", 3},
                                                       {"gain", 0.5f}, {"u", 7}};
    const struct {
        const char* text;
        Code code;
    } cases[] = {
        {"c", {push(1), push(2), push(3)}},
        {"c.g", {push(2)}},
        {"c.y", {push(2)}},
        {"gain", {push(0.5f)}},
        {"u", {push(7)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileText(c.text, variables).program.code, c.code) << c.text;
    EXPECT_EQ(compileText("c", variables).type, detail::ValueType::Vector);
}

TEST(ExpressionParser, TypesOfValues) {
    // A number beside a vector is widened, in operators as in ?:, while a comparison gives a
    // number, which is why the result of u < 1 can be compared again.
    const struct {
        const char* text;
        detail::ValueType type;
    } cases[] = {
        {"u", detail::ValueType::Number},         {"P", detail::ValueType::Vector},
        {"P.x + P", detail::ValueType::Vector},   {"[1, 2, 3]", detail::ValueType::Vector},
        {"u ? P : 1", detail::ValueType::Vector}, {"P[2]", detail::ValueType::Number},
        {"-P ^ 2", detail::ValueType::Vector},    {"u < 1 == 1", detail::ValueType::Number},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileText(c.text).type, c.type) << c.text;
}

TEST(ExpressionParser, ValuesOfOperators) {
    // The cases fix precedence and grouping: -2^2 negates after the power, 2^3^2 groups from the
    // right as 2^9 = 512, and 8 / 4 / 2 from the left as 1. Truth values are exactly 0 or 1, so 2
    // && 3 gives 1. Each result is exact in a float, which allows comparing without a tolerance.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"-2^2", -4},     {"2^3^2", 512},   {"1 || 0", 1},    {"0 || 0", 0},    {"2 && 3", 1},
        {"0 && 1", 0},    {"!0", 1},        {"!2", 0},        {"~0.25", 0.75f}, {"1 < 2 == 1", 1},
        {"3 - 2 - 1", 0}, {"8 / 4 / 2", 1}, {"1 + 2 * 3", 7}, {"-(1 + 2)", -3}, {"[1, 2, 3].z", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluateText(c.text), c.value) << c.text;
}

TEST(ExpressionParser, NumbersReadTheSameUnderAnyLocale) {
    // The string is a copy, because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    // German writes its decimal point as a comma, so a number reader that follows the locale would
    // stop after the 0 and give 0 here.
    const float half = evaluateText("0.5");
    // 0x1.8 is 1.5, and p1 multiplies it by 2, giving 3.
    const float hexadecimal = evaluateText("0x1.8p1");
    // The locale belongs to the whole process, so it is put back before the checks and before
    // later tests run.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(half, 0.5f);
    EXPECT_EQ(hexadecimal, 3.0f);
}

TEST(ConcurrentExpressionParser, CompilationsOnSeveralThreadsAgree) {
    const std::string texts[] = {
        "0.5 * u + 1e3", "fbm(P, 3) + map(\"m\")",
        "$a = u; if (u > 0.5) { $a = 2; } $a + curve(t, 0, 0, 1, 1, 1, 1)"};
    std::vector<Code> codes[4];
    std::vector<std::thread> threads;
    // The captured reference names the vector itself and not the loop variable, so each thread
    // fills its own element and no lock is needed.
    for (auto& code : codes)
        threads.emplace_back([&code, &texts] {
            for (const std::string& text : texts)
                code.push_back(compileText(text).program.code);
        });
    for (std::thread& thread : threads)
        thread.join();
    // State shared between parsers would show up as code that differs from the first thread's.
    for (const auto& code : codes)
        EXPECT_EQ(code, codes[0]);
    // Equal results could also be equally wrong, so one known instruction is checked as well.
    EXPECT_EQ(codes[0][0].front(), push(0.5f));
}

} // namespace
} // namespace velloran
