/*
 * Feeds the parser valid texts, cut-off texts, random token strings and very deep nesting, and
 * requires each one to compile or to fail with an ExpressionError that points at a place.
 * checkText judges the cut-off and random texts: it parses, matches a failure's message against
 * placedError, and runs compiled code that fits the stack to see that just the result is left on
 * it. Another kind of exception is not caught there, so it fails the test. The valid samples and
 * the deep texts go through compileError instead, which gives an empty string for a text that
 * compiles.
 */
#include "expression/detail/ExpressionParser.h"

#include "compileText.h"
#include "expression/ExpressionError.h"

#include <gtest/gtest.h>

#include <cstdint>
// g++ 12 warns falsely inside <regex>'s automaton.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>
#include <vector>

namespace velloran {
namespace {

using namespace testing_expression;

// Texts that reach every rule, statement, call form, curve, map read, comment and arrow.
const char* const samples[] = {
    "u * 2 + v",
    "-2^-u^2 % 3 / (1 - v)",
    "P.x + N[1] + (P + N)[u] * Pref.z - tip.y + pointP[2]",
    "u > 0.5 && v <= 1 || !(u == v) ? [1, u, 2] : -P",
    "~u != 1 ? 0 : P",
    "x -> clamp(0, 1) -> smoothstep(0, 1) * 2",
    "$a = u; $b = [$a, $a, 1]; $b += P; $b.y",
    "$a = 1; if (u < 0.3) { $a = 2; } else if (u < 0.6) { if (v) { $a = 3; } } else { $a = 4; } "
    "$a",
    "# comment\nu // another\n* 0.5",
    "noise(u, v) + noise(P) + noise(1, 2, 3, 4) + fbm(P, 3) + vfbm(u).x",
    "rand() + rand(3) + rand(0, 1) + rand(0, 1, 2) + hash(u, v) + pick(u, 0, 3, 1, 2)",
    "choose(u, 1, 2, 3) + wchoose(v, 1, 1, 2, 3) + spline(t, 0, 1, 2, 3, 4) + cycle(id, 0, 4)",
    "max(P, N) + clamp(P, 0, 1) + pow(P, 2) + mix(P, N, u)",
    "dot(P, 1) + length(cross(P, N)) + angle(P, [0, 1, 0]) + rotate(P, N, 1).z",
    "curve(t, 0, 0, 1, 1, 1, 1) + curve(t, 0, 0, 1, 1) + linearcurve(t, 1, 1, 0, 0)",
    "ccurve(t, 0, [1, 0, 0], 2, 1, 0.5, 2).g + curve(t, 0, 0, 4, 0.5, 1, 4, 1, 0, 0)",
    "map(\"density\") * cmap('tint').r + map('${DESC}/paintmaps/mask/', \"a\") + vmap(\"x\").b",
    "deg(rad(u)) + norm(P).x + dist(P, N) + swatch(u, 1, 2)",
    "sin(u) + cos(v) + tan(t) + asin(u) + acosd(v) + atan2(u, v) + sinh(u) + log10(v) + fit(u, 0, "
    "1, 2, 3)",
    "gaussstep(u, 0, 1) + remap(u, 0.5, 0.1, 0.2, 1) + bias(u, 0.3) + gain(v, 0.7) + contrast(t, "
    "0.2)",
    "F + frame + time + pi + longest + straightness + faceId + prefx + cLength + faceid",
    "$c = P; $c *= 2; $c -= 1; $c /= 3; $c %= 4; $c ^= 0.5; $c",
    "u;",
    "hsi(P, 0.1, 1, 1) + midhsi(P, 0, 1, 1, 0.5).x + saturate(P, 2) + rgbtohsl(P)",
    "voronoi(P) + cvoronoi(P, 2).x + pvoronoi(P).y + cellnoise(P) + pnoise(P, [2, 2, 2])",
};

// Group 2 holds the position of a one-line text's error; groups 3 and 4 hold the line and column
// of a text with several lines. For "expression 'u v': unexpected 'v' at position 3" group 2 is
// "3" and the other two are unmatched. The class [\s\S] stands in for a dot, which would not match
// the newlines a quoted text may hold.
const std::regex placedError(
    R"(^(expression '[\s\S]*': [\s\S]* at position ([0-9]+)|[\s\S]* \(line ([0-9]+), column ([0-9]+)\))$)");

// Compiles the text, or checks that it fails with a placed message inside the text; compiled
// code within the stack runs and leaves its value's floats.
void checkText(const std::string& text) {
    ExpressionProgram program;
    detail::ValueType type = detail::ValueType::Number;
    try {
        detail::ExpressionParser parser(text, {}, nullptr, program);
        type = parser.parseExpressionText();
    } catch (const ExpressionError& error) {
        const std::string what = error.what();
        std::smatch match;
        // The groups are read below, so a message that does not match has to end this call. An
        // ASSERT returns from checkText alone, and the calling loop goes on with its next text.
        ASSERT_TRUE(std::regex_match(what, match, placedError)) << text << " -> " << what;
        if (match[2].matched) {
            const long position = std::stol(match[2].str());
            EXPECT_GE(position, 1) << text;
            // An error at the end of the text points one past its last character: "1 +" has 3
            // characters and fails at position 4.
            EXPECT_LE(position, static_cast<long>(text.size()) + 1) << text;
        } else {
            EXPECT_GE(std::stol(match[3].str()), 1) << text;
            EXPECT_GE(std::stol(match[4].str()), 1) << text;
        }
        return;
    }
    // Needing too much stack is no parse error here, so such a text passes without being run.
    if (maxStackDepth(program.code) > maxStackFloats)
        return;
    ExpressionInputs inputs;
    // The variables get different values on both sides of zero: u is -2, v is -1.75, and slot 8 is
    // exactly 0.
    for (int k = 0; k < expressionVariableCount; ++k)
        inputs.variables[k] = 0.25f * float(k) - 2.0f;
    float number = 0;
    Vec3f vector;
    const int depth = type == detail::ValueType::Vector
                          ? interpretVector(program.code, inputs, program.tables(), vector)
                          : interpretNumber(program.code, inputs, program.tables(), number);
    // The interpreters return how many floats they left. A greater depth than the result's own
    // would mean that some rule pushed an operand which nothing consumed.
    EXPECT_EQ(depth, type == detail::ValueType::Vector ? 3 : 1) << text;
}

// This guards the table itself: if a sample stopped compiling, the prefix test would still pass,
// but on its error paths alone.
TEST(ExpressionParserFuzz, SamplesCompile) {
    for (const char* sample : samples)
        EXPECT_EQ(compileError(sample), "") << sample;
}

TEST(ExpressionParserFuzz, EveryPrefixCompilesOrFailsInPlace) {
    for (const char* sample : samples) {
        const std::string text = sample;
        // The bound is inclusive, so each sample is also tried as the empty text and whole.
        for (std::size_t length = 0; length <= text.size(); ++length)
            checkText(text.substr(0, length));
    }
}

TEST(ExpressionParserFuzz, TokenSoupsCompileOrFailInPlace) {
    // The pieces are joined without separators, so neighbours can fuse: "1" and "0.5" become the
    // number 10.5, and "a" and "if" the name aif. Lone quotes, calls that open without closing and
    // bytes that are not valid UTF-8 are there on purpose.
    const char* const tokens[] = {
        "u",      "P",           "N",       "x",     "$a",       "$b",      "a",    "if",
        "else",   "1",           "0.5",     "1e3",   "0x1f",     ".",       "2.",   "+",
        "-",      "*",           "/",       "%",     "^",        "<",       "<=",   ">",
        ">=",     "==",          "!=",      "&&",    "||",       "!",       "~",    "?",
        ":",      ";",           ",",       "(",     ")",        "[",       "]",    "{",
        "}",      "=",           "+=",      "^=",    "->",       ".x",      ".g",   "\"",
        "'",      "\"m\"",       "'a/b/'",  "#c\n",  "//c\n",    "\n",      " ",    "sin(",
        "max(",   "noise(",      "rand(",   "fbm(",  "curve(",   "ccurve(", "map(", "cmap(",
        "clamp(", "smoothstep(", "choose(", "dot(",  "\xC3\xA9", "\xFF",    "\x80", "$",
        "_",      "@",           "\t",      "pick(", "hash(",    "Nref"};
    constexpr std::size_t tokenCount = std::size(tokens);
    // The fixed seed gives the same soups on each run, so a failing text comes up again.
    std::uint64_t state = 0x243F6A8885A308D3ull;
    const auto next = [&state] {
        // The product wraps modulo 2^64, which is well defined for unsigned integers. The low bits
        // of such a generator repeat after short periods, so the shift keeps the upper 31 bits for
        // the remainders taken below.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    for (int soup = 0; soup < 20000; ++soup) {
        std::string text;
        const std::uint64_t length = next() % 24;
        for (std::uint64_t k = 0; k < length; ++k)
            text += tokens[next() % tokenCount];
        checkText(text);
    }
}

TEST(ExpressionParserFuzz, DeepNestingFailsCleanly) {
    const auto repeated = [](const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    // Each text reaches depth by another construct, so a limit missing from one of them shows up
    // by itself. The else-if chain looks flat, yet each else holds the next if and counts as
    // nesting as well.
    const std::string deep[] = {
        repeated("(", 10000) + "1",
        repeated("-", 10000) + "1",
        repeated("[", 10000),
        repeated("if (u) {", 10000),
        "if (u) { }" + repeated(" else if (u) { }", 10000) + " u",
        repeated("2^", 10000) + "2",
        repeated("sin(", 10000),
        repeated("u ? 1 : ", 10000) + "1",
        repeated("u->max(", 10000),
    };
    for (const std::string& text : deep) {
        const std::string error = compileError(text);
        // The texts run to ten thousand pieces and more, so a failure prints their first 40
        // characters.
        EXPECT_NE(error.find("nested too deeply"), std::string::npos) << text.substr(0, 40);
    }
}

} // namespace
} // namespace velloran
