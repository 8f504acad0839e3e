/*
 * Tests assignments and ifs, which the parser resolves while compiling: the code of a definition
 * is copied to where its name is read, and an if turns into selections between the values of its
 * branches. The first tests compare the compiled code with that of an equivalent text without
 * statements, then values on both sides of a condition. The later ones fix the wording and place
 * of each error, and the bound on how much code the copying may produce.
 */
#include "expression/detail/ExpressionParser.h"

#include "compileText.h"
#include "expression/ExpressionError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using namespace testing_expression;

TEST(ExpressionParserStatements, DefinitionsArePutInWhereTheyAreRead) {
    // Each pair must compile to identical instructions, not just to equal values. A definition
    // goes in as a unit, so -= v followed by %= 3 gives (u - v) % 3 and not u - v % 3.
    const struct {
        const char* statements;
        const char* same;
    } cases[] = {
        {"$a = 2; $a * 3", "2 * 3"},
        {"a = u; a * a", "u * u"},
        {"$a = u; $a += 1; $a", "u + 1"},
        {"$a = u; $a ^= 2; $a", "u ^ 2"},
        {"$a = u; $a -= v; $a %= 3; $a", "(u - v) % 3"},
        {"$v = [1, 2, 3]; $v.y", "[1, 2, 3][1]"},
        {"$v = P; $v *= 2; $v", "P * 2"},
        {"$a += 1; $a", "a + 1"},
        {"a == b", "a == b"},
        {"$a = 1;\n$a * 2;", "1 * 2"},
        {"$a = 1; $a = $a + $a; $a", "1 + 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileText(c.statements).program.code, compileText(c.same).program.code)
            << c.statements;
    // With no earlier assignment the old value of $a is the channel a, so += 1 still reads that
    // channel.
    EXPECT_EQ(compileText("$a += 1; $a").program.channelNames, std::vector<std::string>{"a"});
    // $b keeps the code $a had when $b was assigned, so the later $a = 2 does not reach it and the
    // result is 1.
    EXPECT_EQ(evaluateText("$a = 1; $b = $a; $a = 2; $b"), 1);
}

// Slot 0 is u and slot 2 is the x of P, which the name x reads too.
ExpressionInputs at(float u, float x = 0) {
    ExpressionInputs inputs;
    inputs.variables[0] = u;
    inputs.variables[2] = x;
    return inputs;
}

TEST(ExpressionParserStatements, IfSetsNamesUnderItsCondition) {
    // Without an else, a name keeps the value it had before the if. A name never set before falls
    // back to its meaning outside statements: with u at 0.2, x reads the 5 that the loop below
    // passes in.
    const struct {
        const char* text;
        float u;
        float expected;
    } cases[] = {
        {"$a = 1; if (u > 0.5) { $a = 2; } $a", 0.7f, 2},
        {"$a = 1; if (u > 0.5) { $a = 2; } $a", 0.2f, 1},
        {"if (u > 0.5) { $x = 1; } x", 0.7f, 1},
        {"if (u > 0.5) { $x = 1; } x", 0.2f, 5},
        {"if (u < 0.5) { $a = 1; } else { $a = 2; }; $a", 0.2f, 1},
        {"if (u < 0.5) { $a = 1; } else { $a = 2; }; $a", 0.8f, 2},
        {"if (u > 0.5) { $b = 1; } 0", 0.7f, 0},
        {"$a = 3; if (u > 0.5) { if (u > 0.75) { $a = 4; } } $a", 0.6f, 3},
        {"$a = 3; if (u > 0.5) { if (u > 0.75) { $a = 4; } } $a", 0.9f, 4},
        {"$a = 3; if (u > 0.5) { $b = 0; } else { $b = 1; } $a + $b", 0.9f, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(compileText(c.text), at(c.u, 5)), c.expected)
            << c.text << " at u " << c.u;

    // The else-if is an if inside the else, so its condition counts only where the first one
    // failed: 0.2 gives 0, 0.5 gives 1 and 0.8 gives 2, the index k each time.
    const Compiled chain =
        compileText("if (u < 0.3) { $c = 0; } else if (u < 0.6) { $c = 1; } else { $c = 2; } $c");
    const float us[] = {0.2f, 0.5f, 0.8f};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(evaluate(chain, at(us[k])), float(k)) << "u " << us[k];

    // The branches give a number and a vector, so the merged name becomes a vector and the number
    // is widened before the selection.
    const Compiled vector = compileText("$v = 1; if (u > 0.5) { $v = P; } $v");
    EXPECT_EQ(vector.type, detail::ValueType::Vector);
    EXPECT_EQ(vector.program.code.back(), op(Opcode::SelectVector));
}

TEST(ExpressionParserStatements, ErrorsOfStatements) {
    // Positions count from 1. Errors about a value just read point past it: in the $b case the
    // name ends at 27 and the error is at 28. Setting $b in one branch is no error by itself;
    // reading it afterwards is.
    const struct {
        std::string text;
        std::string message;
        int position;
    } cases[] = {
        {"$v.x = 1; u", "assign a whole vector ($v = [x, y, z];), not one component", 6},
        {"$n = 1; $n.x", "$n is a number: it has no .x", 13},
        {"if (u > 0.5) { $b = 1; } $b",
         "$b is set in only one branch of an if above: set it before the if too, or in both "
         "branches",
         28},
        {"if (P) { }", "an if's condition is a number, not a vector", 6},
        {"if u { }", "unexpected 'u'", 4},
        {"else { }", "an else without its if", 6},
        {"if (u) { $a = 1 } $a", "expected ';' after the value of $a", 17},
        {"if (u) { 5; }", "expected an assignment ($name = ...;) or an if inside { }", 10},
        {"if (u) $a = 1;", "expected '{': an if's statements are in braces, if (c) { $a = 1; }", 8},
        {"if (u { }", "expected ')' after the if's condition", 7},
        {"$a = 1 $a", "expected ';' after the value of $a", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileError(c.text), errorAt(c.text, c.message, c.position)) << c.text;
    // Blanks and newlines are skipped before the missing ';' is noticed, so the error lies at the
    // start of the second line, where $a stands.
    EXPECT_EQ(compileError("$a = 1\n$a * 2"),
              "expected ';' after the value of $a (line 2, column 1)");
}

// The code of this sum has 2 * count - 1 instructions: count reads and count - 1 additions.
// sumOfUs(3) is "u+u+u", with 5 of them.
std::string sumOfUs(int count) {
    std::string text = "u";
    for (int i = 1; i < count; ++i)
        text += "+u";
    return text;
}

TEST(ExpressionParserStatements, PuttingDefinitionsInIsBounded) {
    // 600,000 instructions read twice pass the 1,048,576 of one expression.
    const std::string twice = "$a = " + sumOfUs(300001) + "; $a + $a";
    // The definition has 600,001 instructions, so its first read fits and the second passes the
    // bound. That read ends the text, hence a position one past its last character.
    EXPECT_EQ(compileError(twice),
              errorAt(twice,
                      "the expression is too long once $a is put in where it is read (1048576 "
                      "operations at most): read it in fewer places",
                      static_cast<int>(twice.size()) + 1));

    // Twenty doublings stay within the bound of one read; copies of them do not, in total.
    std::string doubling = "$a = u;";
    // Each step turns n instructions into 2n + 1, so u grows to 3, 7, 15 and so on. After these
    // nineteen steps $a has 2^20 - 1 = 1,048,575 instructions, one below the bound.
    for (int i = 0; i < 19; ++i)
        doubling += " $a = $a + $a;";
    EXPECT_EQ(compileError(doubling + " $a"), "");
    std::string copies = doubling;
    // No $b is ever read, but each assignment reads $a and so copies it, and those copies count
    // towards the total.
    for (int i = 0; i < 16; ++i)
        copies += " $b" + std::to_string(i) + " = $a;";
    copies += " u";
    const std::string error = compileError(copies);
    EXPECT_NE(error.find("the expression is too long once $a is put in where it is read (1048576 "
                         "operations at most): read it in fewer places"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(" at position "), std::string::npos);

    // A merged if counts its copies too: every merged name copies the condition.
    std::string thenBranch;
    std::string elseBranch;
    for (int i = 0; i < 200; ++i) {
        thenBranch += " $n" + std::to_string(i) + " = 1;";
        elseBranch += " $n" + std::to_string(i) + " = 2;";
    }
    // The condition has 99,999 instructions, and merging 200 names would copy it 200 times, about
    // 20 million instructions. The check leaves the number after $n open, since it does not matter
    // which name is the first over the bound.
    const std::string merges =
        "$c = " + sumOfUs(50000) + "; if ($c) {" + thenBranch + " } else {" + elseBranch + " } u";
    EXPECT_NE(compileError(merges).find("the expression is too long once $n"), std::string::npos);
}

} // namespace
} // namespace velloran
