/*
 * Feeds whole, cut-off, random and very deeply nested script texts to the compiler and requires a
 * working script or a ScriptError with a sensible position. The prefix and random tests go through
 * checkText, which compiles a text and passes what compiles to runs, where it is applied to a
 * small set of strands. The samples must compile, and the nested texts must fail with one
 * particular message. Every compile shares the same parameter and writable-name lists, and runs
 * relies on the order of the parameters.
 */
#include "expression/Script.h"

#include "expression/ExpressionError.h"
#include "expressionFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velloran {
namespace {

// The order matters: runs fills the ramp input by index, and "profile" has to stay at index 3 for
// that.
const std::vector<ScriptParam> params = {{"n", ScriptParamInt, 4.0},
                                         {"amount", ScriptParamNumber, {}},
                                         {"tint", ScriptParamColor, {}},
                                         {"profile", ScriptParamRamp, {}}};
// Passed to each compile as the names a script may write. The samples assign only to these, to
// their components and to $ variables.
const std::vector<std::string> writes = {"P", "width", "color", "channel.density", "channel.mark"};

// Scripts that reach every statement, block, name kind, script builtin and bound form.
const char* const samples[] = {
    "per point { P.y += 0.1; }",
    "per strand { width = 0.5 * $amount; color = $tint; }",
    "per strand { $len = length; }\nper point { P = P + tangent * $len * t; }",
    "per point { if (t > 0.5) { width *= 0.5; } else if (t > 0.25) { width = 1; } else { } }",
    "per point { for $i in 0 .. 3 { P.x += $i * 0.01; } }",
    "per point { for $i in 0 .. n { for $j in 1 .. 2 { P = P + [$i, $j, 0] * 0.001; } } }",
    "per strand { channel.density = rand; }\nper point { channel.mark = channel.density; }",
    "per point { P = strandPoint(t) + guidePoint(1 - t) * 0.1 + scalpNormal(P) + "
    "closestOnScalp(1); "
    "}",
    "per point { $p = prev.P; P = mix($p, P, 0.5); }",
    "per point { width = $profile(t) + t -> $profile(); }",
    "# a comment\nper point { // another\n  color.r = clamp(color.r * 2, 0, 1); }",
    "per point { $v = [1, 2, 3]; $v.y = 5; $v %= 4; $v ^= 0.5; P = P + $v / 10; }",
    "per point { P = P + vnoise(P * 4 + [frame, 0, 0]) * 0.02 + curve(t, 0, 0, 2, 1, 1, 2); }",
    "per point { channel.mark = pointCount + root.y + tip.x + pointIndex + other; }",
    "per strand { if (id == 8 || rand < 0.5) { $a = 1; } } per point { }",
};

// True if the script leaves a valid strand set or stops on its budget. A ScriptError with another
// text gives false, and any other exception passes through to the test.
bool runs(const Script& script) {
    const auto strands = exprtest::threeStrands();
    const auto scalp = exprtest::twoTriangleScalp();
    std::vector<Guide> guides(1);
    guides[0].points = {{0, 0, 0}, {0, 1, 0}};
    Ramp profile(0.5f);
    ScriptInputs inputs;
    // The inputs hold plain pointers to the locals above, so scalp, guides and profile must stay
    // alive until apply has returned.
    inputs.scalp = scalp.get();
    inputs.guides = &guides;
    // One entry per declared parameter; all but the ramp keep their default-constructed state.
    inputs.params.resize(params.size());
    inputs.params[3].ramp = &profile;
    // The output starts as a copy, so apply can read the unchanged strands while it writes to this
    // set.
    StrandSet out(*strands);
    try {
        script.apply(out, *strands, inputs);
    } catch (const ScriptError& error) {
        // The one failure a compiled script may have on matching strands.
        return std::string(error.what()).find("ran past its budget") != std::string::npos;
    }
    return out.validate();
}

// Compiles the text, or checks that it fails with a ScriptError placed at line 0 or on a line of
// the text; what compiles runs on the fixture.
void checkText(const std::string& text) {
    Script script;
    try {
        script = Script::compile(text, params, writes);
    } catch (const ScriptError& error) {
        // A text without a newline has one line, and a trailing newline opens another: "a\n"
        // counts as 2, so an error at the very end of the text is still in range.
        const long lines = 1 + std::count(text.begin(), text.end(), '\n');
        EXPECT_GE(error.line(), 0) << text;
        EXPECT_LE(error.line(), lines) << text << " -> " << error.what();
        EXPECT_GE(error.column(), error.line() > 0 ? 1 : 0) << text;
        return;
    } catch (const std::exception& error) {
        ADD_FAILURE() << text << " threw something else: " << error.what();
        // ADD_FAILURE does not leave the function, so without this return the default-constructed
        // script would go on to runs.
        return;
    }
    EXPECT_TRUE(runs(script)) << text;
}

TEST(ScriptFuzz, SamplesCompileAndRun) {
    for (const char* sample : samples) {
        Script script;
        // Stricter than checkText, which would accept a ScriptError: a sample that stopped
        // compiling would otherwise go unnoticed and its statements would no longer be run.
        EXPECT_NO_THROW(script = Script::compile(sample, params, writes)) << sample;
        EXPECT_TRUE(runs(script)) << sample;
    }
}

TEST(ScriptFuzz, EveryPrefixCompilesOrFailsInPlace) {
    for (const char* sample : samples) {
        const std::string text = sample;
        // The bounds take in both the empty text and the complete sample, so a text of n
        // characters gives n + 1 checks, many of them cut inside a name, a number or an operator.
        for (std::size_t length = 0; length <= text.size(); ++length)
            checkText(text.substr(0, length));
    }
}

TEST(ScriptFuzz, TokenSoupsCompileOrFailInPlace) {
    // Some pieces end in a space and others do not, so neighbours can fuse into new tokens: "1"
    // then "0.5" reads 10.5, and "=" twice reads "==".
    const char* const tokens[] = {"per ",
                                  "strand ",
                                  "point ",
                                  "{",
                                  "}",
                                  "if",
                                  "else",
                                  "for ",
                                  "in ",
                                  "..",
                                  " 3 ",
                                  "100001",
                                  "2.5",
                                  "n",
                                  "$i",
                                  "$a",
                                  "P",
                                  "P.y",
                                  "width",
                                  "color.g",
                                  "tangent",
                                  "prev.P",
                                  "prev",
                                  "prev.",
                                  "root",
                                  "tip",
                                  "channel",
                                  "channel.",
                                  "channel.density",
                                  "channel.mark",
                                  "channel.x",
                                  "$amount",
                                  "$tint",
                                  "$profile",
                                  "(",
                                  ")",
                                  "[",
                                  "]",
                                  ",",
                                  ";",
                                  "=",
                                  "==",
                                  "+=",
                                  "*=",
                                  "^=",
                                  "+",
                                  "-",
                                  "*",
                                  "/",
                                  "<",
                                  "?",
                                  ":",
                                  "->",
                                  "t",
                                  "u",
                                  "frame",
                                  "1",
                                  "0.5",
                                  "strandPoint(",
                                  "guidePoint(",
                                  "scalpNormal(",
                                  "closestOnScalp(",
                                  "fbm(",
                                  "\n",
                                  " ",
                                  "# c\n",
                                  "\"",
                                  "\xFF",
                                  "$",
                                  "_",
                                  "@"};
    constexpr std::size_t tokenCount = std::size(tokens);
    // The fixed start value gives the same texts on each run, so a failing one can be reproduced.
    // Adding, removing or reordering tokens changes them.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The product wraps modulo 2^64, and the low bits of such a sequence repeat quickly; the
        // lowest just alternates. Dropping 33 bits keeps them out of the small remainders taken
        // below.
        return state >> 33;
    };
    for (int soup = 0; soup < 10000; ++soup) {
        // Most soups open a block, so that statements are reached.
        std::string text = next() % 4 == 0 ? "" : "per point { ";
        // 0 to 23 pieces, so a text with nothing between the braces, or nothing at all, can come
        // up too.
        const std::uint64_t length = next() % 24;
        for (std::uint64_t k = 0; k < length; ++k)
            text += tokens[next() % tokenCount];
        // About half the texts get no closing brace here, which also exercises blocks that run
        // into the end of the text.
        if (next() % 2 == 0)
            text += " }";
        checkText(text);
    }
}

TEST(ScriptFuzz, DeepNestingFailsCleanly) {
    const auto repeated = [](const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    // Each loop has its own variable, $i0 to $i9999, so a reused name cannot be what stops the
    // compile.
    std::string loops = "per point { ";
    for (int i = 0; i < 10000; ++i)
        loops += "for $i" + std::to_string(i) + " in 0 .. 1 { ";
    // The else-if chain closes each block before the next, yet is expected to hit the same limit
    // as real nesting. The other texts are never closed, so the limit has to be reported before
    // the missing ends are.
    const std::string deep[] = {
        "per point { " + repeated("if (u) { ", 10000),
        "per point { if (u) { }" + repeated(" else if (u) { }", 10000) + " }",
        loops,
        "per point { $a = " + repeated("(", 10000) + "1",
        "per point { $a = " + repeated("strandPoint(", 10000),
    };
    for (const std::string& text : deep) {
        try {
            // Called directly and not through checkText, which would accept a ScriptError with any
            // message.
            Script::compile(text, params, writes);
            ADD_FAILURE() << text.substr(0, 40) << " compiled";
        } catch (const ScriptError& error) {
            EXPECT_EQ(error.message(), "nested too deeply") << text.substr(0, 40);
            EXPECT_EQ(error.line(), 1);
        }
    }
}

} // namespace
} // namespace velloran
