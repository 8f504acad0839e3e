/*
 * Compiles small scripts against one shared list of params and one of writable names, then checks
 * either the error and its place or the registers and instructions produced. Failing scripts go
 * through a helper that turns the thrown error into a plain value, so tables of cases can be
 * compared in a loop. Passing scripts are opened up and their code is compared with expected
 * lists. The register numbers expected follow from the order of the two lists, so adding or moving
 * an entry shifts them.
 */
#include "expression/detail/ScriptProgram.h"

#include "compileText.h"
#include "expression/ExpressionError.h"
#include "expression/Script.h"
#include "expression/detail/ScriptImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran {
namespace {

using testing_expression::compileError;

// Params take registers from 20 on in this order, and the tests spell those numbers out. n carries
// a maximum of 20, which lets it bound a for loop; amount has none and is refused there. profile
// is a ramp, read like a function.
const std::vector<ScriptParam> params = {{"n", ScriptParamInt, 20.0},
                                         {"amount", ScriptParamNumber, {}},
                                         {"tint", ScriptParamColor, {}},
                                         {"profile", ScriptParamRamp, {}},
                                         {"flag", ScriptParamBool, {}}};
// The two channels get the registers after the params, in this order: density 26 and mark 27. The
// entries keep the channel. prefix here, while the compiled program lists the bare names.
const std::vector<std::string> writes = {"P", "width", "color", "channel.density", "channel.mark"};

struct Failure {
    std::string message;
    int line = -1;
    int column = -1;
};

Failure failureOf(const std::string& text, const std::vector<std::string>& listed = writes) {
    try {
        Script::compile(text, params, listed);
    } catch (const ScriptError& error) {
        const std::string placed = error.line() > 0
                                       ? " (line " + std::to_string(error.line()) + ", column " +
                                             std::to_string(error.column()) + ")"
                                       : "";
        EXPECT_EQ(error.what(), error.message() + placed) << text;
        return {error.message(), error.line(), error.column()};
    }
    // Reached when the script compiled: an unexpected success then shows up as an empty message in
    // the caller's comparison.
    return {};
}

// Returns a reference into the script's own data, so the Script has to outlive it; the tests keep
// it in a named local instead of passing a temporary.
const detail::ScriptProgram& programOf(const Script& script) { return script.impl()->program; }

Instruction op(Opcode code, int arg = 0, int count = 0, int width = 1, int slot = 0,
               float value = 0.0f) {
    // The values are given by position, so they follow the order of Instruction's members.
    // Swapping members of the same type there would still compile and mix up arg, count and width.
    return {code,
            static_cast<std::uint8_t>(arg),
            static_cast<std::uint8_t>(count),
            static_cast<std::uint8_t>(width),
            static_cast<std::uint16_t>(slot),
            value};
}

// The column is 1-based and marks where the parser stood when it noticed, often just past the word
// at fault: hello has five letters and is reported at column 6.
TEST(CompileScript, ReportsEveryProblemWithItsLineAndColumn) {
    struct Case {
        const char* text;
        const char* message;
        int line;
        int column;
    };
    const Case cases[] = {
        {"", "the script is empty: write a per point { ... } block (or per strand { ... })", 1, 1},
        {"  # note\n\t",
         "the script is empty: write a per point { ... } block (or per strand { "
         "... })",
         2, 2},
        {"per point { } per strand { }", "the per strand block comes before the per point block", 1,
         25},
        {"per point { } per point { }", "a script has one per point block", 1, 24},
        {"per strand { } per strand { }", "a script has one per strand block", 1, 26},
        {"hello", "a script is made of blocks: per strand { ... } and per point { ... }", 1, 6},
        {"per pointy { }", "expected 'strand' or 'point' after 'per'", 1, 11},
        {"per point", "expected '{' after per point", 1, 10},
        {"per point {", "expected '}': a block is not closed", 1, 12},
        {"per point { $x = 1 }", "expected ';' after the value of x", 1, 20},
        {"per point { 3 = 1; }",
         "expected a statement: an assignment ($name = ...;), an if or a for", 1, 13},
        {"per point { per strand { } }", "blocks don't nest: close this one before per", 1, 17},
        {"per point { x 1; }", "expected '=' after x: a statement assigns a value (x = ...;)", 1,
         15},
        {"per point { else { } }", "an else without its if", 1, 18},
        {"per strand { P = root; }", "P is per point: change it in a per point block", 1, 17},
        {"per point { $m = 1; $m = [1, 2, 3]; }",
         "$m is a number, not a vector (use .x, length(...) or dot(...))", 1, 35},
        {"per point { $m = 1; $m.x = 1; }", "m is a number: it has no components", 1, 27},
        {"per point { $v.x = 1; }", "$v is set whole first ($v = [x, y, z];), then a component", 1,
         19},
        {"per point { $a += 1; }", "$a is read before it is set", 1, 18},
        {"per point { for $i in 0 .. 100001 { } }", "a loop's bound is 100000 at most", 1, 33},
        {"per point { for $i in 0 .. 2.5 { } }",
         "a loop's bounds are whole numbers (or whole-number params with a max)", 1, 29},
        {"per point { for $i in 0 .. amount { } }",
         "a loop's bound is a whole number written out or a whole-number param with a max, not "
         "amount (a script always finishes)",
         1, 34},
        {"per point { for $i in 0 .. 3 { $i = 1; } }",
         "$i is the for loop's counter: it can't be assigned", 1, 36},
        {"per point { for P in 0 .. 3 { } }", "$P is taken: name the loop's counter otherwise", 1,
         18},
        {"per point { $a = 1; for $a in 0 .. 3 { } }",
         "$a is taken: name the loop's counter otherwise", 1, 27},
        {"per point { for amount in 0 .. 3 { } }",
         "$amount is taken: name the loop's counter otherwise", 1, 23},
        {"per strand { channel.density = 1; } per point { channel.density = 2; }",
         "channel.density is written per strand already: a channel is a strand's or a point's, "
         "written in one block",
         1, 66},
        {"per point { if (P) { } }", "an if's condition is a number, not a vector", 1, 18},
        {"per point { if (u { } }", "expected ')' after the if's condition", 1, 19},
        {"per point { if (u) $a = 1; }", "expected '{': an if's statements are in braces", 1, 20},
        {"per point { if (u) { } else $a = 1; }",
         "expected '{': an else's statements are in braces", 1, 29},
        {"per point { for $i in 0 .. 3 $a = 1; }",
         "expected '{': a for loop's statements are in braces", 1, 30},
        {"per point { for 3 in 0 .. 1 { } }",
         "expected the loop's counter after for: for $i in 0 .. 8 { ... }", 1, 17},
        {"per point { for $i 0 .. 3 { } }", "expected 'in' after for $i (for $i in 0 .. 8 { ... })",
         1, 20},
        {"per point { for $i in 0 3 { } }",
         "expected '..' between the loop's bounds: for $i in 0 .. 8", 1, 25},
        {"per point { for $i in (0) .. 3 { } }",
         "a loop's bounds are whole numbers written out, for $i in 0 .. 8 (or a whole-number "
         "param)",
         1, 23},
        {"per point { tangent = P; }",
         "tangent is an input of the script (read only): assign P, width, color, channel.name or "
         "a local of another name",
         1, 22},
        {"per point { prev.P = P; }",
         "prev.P is an input of the script (read only): assign P, width, color, channel.name or "
         "a local of another name",
         1, 21},
        {"per point { amount = 1; }",
         "$amount is a param of the node (read only): copy it into a local to change it", 1, 21},
        {"per point { channel. = 1; }", "expected a name after 'channel.'", 1, 21},
        {"per point { width = P; }",
         "width is a number, not a vector (use .x, length(...) or dot(...))", 1, 22},
        {"per point { $v = P; $v.x = P; }",
         "v.x is a number, not a vector (use .x, length(...) or dot(...))", 1, 29},
        {"per point { $a = width.x; }", "width is a number: it has no components", 1, 25},
        {"per point { $a = amount.x; }", "$amount is a number: it has no components", 1, 26},
        {"per strand { $a = prev.P; }", "prev.P is per point: read it in a per point block", 1, 25},
        {"per point { $a = prev.x; }", "prev has .P alone (the point before, as this run left it)",
         1, 24},
        {"per point { $a = channel; }", "channel.name reads a channel: expected '.' and its name",
         1, 25},
        {"per point { $a = profile; }", "$profile is a ramp: read it as $profile(x), x from 0 to 1",
         1, 25},
        {"per point { $a = strandPoint(); }", "strandPoint takes one argument", 1, 30},
        {"per point { $a = strandPoint([0, 0, 1]); }",
         "strandPoint's argument is a number, not a vector", 1, 40},
        {"per point { $a = strandPoint(0, 1); }", "strandPoint takes one argument: expected ')'", 1,
         31},
        {"per point { $a = u -> profile(1); }", "profile takes one argument", 1, 31},
        {"per point { $a = foo(1); }", "unknown function 'foo'", 1, 22},
        {"per point {\n  $a = ;\n}", "unexpected ';'", 2, 8},
    };
    // These texts compile against the file-wide params and writes. The checks are non-fatal and
    // print the text, so one wrong case doesn't hide the next.
    for (const Case& c : cases) {
        const Failure failure = failureOf(c.text);
        EXPECT_EQ(failure.message, c.message) << c.text;
        EXPECT_EQ(failure.line, c.line) << c.text;
        EXPECT_EQ(failure.column, c.column) << c.text;
    }
}

TEST(CompileScript, ChecksTheWritesBeforeCompilingAndWritesAgainstThem) {
    for (const char* entry : {"pos", "channel.", "Color", ""}) {
        // The script itself is valid and P is a valid entry, so the error can come from the second
        // entry alone.
        const Failure failure = failureOf("per point { }", {"P", entry});
        EXPECT_EQ(failure.message, std::string("\"writes\" lists P, width, color and "
                                               "channel.name, not '") +
                                       entry + "'");
        // The problem lies in the list, not in the text, so there is no place to give.
        EXPECT_EQ(failure.line, 0);
        EXPECT_EQ(failure.column, 0);
    }
    // Scripts that assign something the list lacks. Writing one component, P.y, needs the whole P
    // to be listed.
    const struct {
        const char* text;
        const char* entry;
    } unlisted[] = {{"per point { P.y += 0.1; }", "P"},
                    {"per point { width = 1; }", "width"},
                    {"per strand { color = [1, 0, 0]; }", "color"},
                    {"per point { channel.other = 1; }", "channel.other"}};
    for (const auto& c : unlisted)
        EXPECT_EQ(failureOf(c.text, {"channel.density"}).message,
                  std::string(c.entry) + " is not in the node's \"writes\": add \"" + c.entry +
                      "\" to the header to change it");
}

TEST(CompileScript, CompilesStatementsToRegistersAndJumps) {
    const Script shift = Script::compile("per point { P.y += 0.1; }", params, writes);
    // P fills registers 0 to 2. The statement loads the three floats, keeps component 1 (y), adds
    // 0.1 and stores a single float at slot 0 + 1 = 1, so x and z are left untouched.
    const std::vector<Instruction> expected = {
        op(Opcode::LoadRegister, 0, 3, 1, 0), op(Opcode::Component, 1),
        op(Opcode::PushConstant, 0, 0, 1, 0, 0.1f), op(Opcode::Infix, OperatorAdd),
        op(Opcode::StoreRegister, 0, 1, 1, 1)};
    EXPECT_EQ(programOf(shift).pointCode, expected);
    EXPECT_TRUE(programOf(shift).strandCode.empty());
    EXPECT_TRUE(shift.writesP());

    // Params from register 20 (n, amount, tint x3, flag), then the channels, then the locals.
    const Script empty = Script::compile("per point { }", params, writes);
    const detail::ScriptProgram& slots = programOf(empty);
    // One entry per param, in list order. profile has no register and its entry is 0, which is no
    // address, as register 0 belongs to P. flag therefore follows tint's 22 to 24 directly.
    EXPECT_EQ(slots.paramSlots, (std::vector<std::uint16_t>{20, 21, 22, 0, 25}));
    ASSERT_EQ(slots.channelSlots.size(), 2u);
    EXPECT_EQ(slots.channelSlots[0].name, "density");
    EXPECT_EQ(slots.channelSlots[0].reg, 26);
    EXPECT_EQ(slots.channelSlots[1].reg, 27);
    // 20 fixed registers, 6 for the params and 2 for the channels make 28, so the first local of a
    // script with these lists lands in register 28.
    EXPECT_EQ(slots.registerCount, 28u);
    EXPECT_TRUE(slots.hasPointBlock);
    EXPECT_FALSE(slots.hasStrandBlock);

    // The first assignment makes $c a vector in registers 28 to 30. The number 2 must fit that, so
    // Splat spreads it over three floats before the store. The other way round, a vector into a
    // number, is an error.
    const Script splat = Script::compile("per point { $c = [0, 0, 0]; $c = 2; }", params, writes);
    const std::vector<Instruction>& code = programOf(splat).pointCode;
    ASSERT_EQ(code.size(), 7u);
    EXPECT_EQ(code[4], op(Opcode::PushConstant, 0, 0, 1, 0, 2.0f));
    EXPECT_EQ(code[5], op(Opcode::Splat));
    EXPECT_EQ(code[6], op(Opcode::StoreRegister, 0, 3, 1, 28));

    const Script loop = Script::compile("per strand { for $i in 0 .. n { } }", params, writes);
    // Instructions 0 and 1 set the counter, register 28, to 0. Instructions 2 to 6 compare it with
    // the bound, which is read from n on each pass and combined with n's maximum, 20, by builtin
    // 16. Less leaves the upper bound out. Jump targets are absolute indices in slot: 13 is just
    // past the end, 2 goes back to the test. A body would sit between 7 and 8.
    const std::vector<Instruction> loopCode = {op(Opcode::PushConstant, 0, 0, 1, 0, 0.0f),
                                               op(Opcode::StoreRegister, 0, 1, 1, 28),
                                               op(Opcode::LoadRegister, 0, 1, 1, 28),
                                               op(Opcode::LoadRegister, 0, 1, 1, 20),
                                               op(Opcode::PushConstant, 0, 0, 1, 0, 20.0f),
                                               op(Opcode::Call, 16, 2, 1),
                                               op(Opcode::Infix, OperatorLess),
                                               op(Opcode::JumpIfZero, 0, 0, 1, 13),
                                               op(Opcode::LoadRegister, 0, 1, 1, 28),
                                               op(Opcode::PushConstant, 0, 0, 1, 0, 1.0f),
                                               op(Opcode::Infix, OperatorAdd),
                                               op(Opcode::StoreRegister, 0, 1, 1, 28),
                                               op(Opcode::Jump, 0, 0, 1, 2)};
    EXPECT_EQ(programOf(loop).strandCode, loopCode);

    // After a loop its counter's name is free: a new counter gets a new register.
    const Script loops = Script::compile(
        "per point { for $i in 0 .. 2 { } for $i in 0 .. 2 { } $i = 1; }", params, writes);
    const detail::ScriptProgram& twice = programOf(loops);
    // With a written-out bound a loop takes 11 instructions instead of 13, so the second one
    // starts at 11 and stores its counter at index 12. The plain local $i then takes register 30.
    EXPECT_EQ(twice.pointCode[1].slot, 28);
    EXPECT_EQ(twice.pointCode[12].slot, 29);
    EXPECT_EQ(twice.pointCode.back(), op(Opcode::StoreRegister, 0, 1, 1, 30));

    // An empty message means it compiled: else may be followed directly by if, without braces
    // between them.
    EXPECT_EQ(
        failureOf("per point { if (u) { $a = 1; } else if (v) { $a = 2; } else { } }").message, "");
}

TEST(CompileScript, SortsNamesIntoChannelsRegistersAndScriptBuiltins) {
    const Script reads = Script::compile(
        "per strand { $a = channel.density + channel.other + channel.x + tone; $b = "
        "guidePoint(0.5); }\n"
        "per point { channel.mark = $profile(t) + scalpNormal(1).y + longest; }",
        params, writes);
    // density is missing because it is a listed write and is read from its register. The others
    // stand in the order they are first read, and a bare unknown name such as tone counts as a
    // channel.
    EXPECT_EQ(reads.readChannels(), (std::vector<std::string>{"other", "x", "tone"}));
    EXPECT_EQ(reads.pointChannelsWritten(), (std::vector<std::string>{"mark"}));
    EXPECT_TRUE(reads.strandChannelsWritten().empty());
    EXPECT_TRUE(reads.readsGuides());
    EXPECT_TRUE(reads.readsLongest());
    // The flags follow the assignments in the text, not the list of writes, which names P and
    // width.
    EXPECT_FALSE(reads.writesP());
    EXPECT_FALSE(reads.writesWidth());
    const std::vector<Instruction>& strand = programOf(reads).strandCode;
    EXPECT_EQ(strand[0], op(Opcode::LoadRegister, 0, 1, 1, 26)) << "a declared channel";
    // Slot 0 is the position of other in readChannels().
    EXPECT_EQ(strand[1], op(Opcode::PushChannel, 0, 0, 1, 0));
    const std::vector<Instruction>& point = programOf(reads).pointCode;
    EXPECT_EQ(point[1], op(Opcode::CallScript, 4, 1, 1, 0)) << "the ramp param";
    // scalpNormal works on three floats, so the number 1 is spread over them before the call,
    // whose count is 3.
    EXPECT_EQ(point[3], op(Opcode::Splat));
    EXPECT_EQ(point[4], op(Opcode::CallScript, 2, 3, 3, 0));

    const Script colors =
        Script::compile("per strand { color = tint; width = 2; }", params, writes);
    EXPECT_TRUE(colors.writesColor());
    EXPECT_TRUE(colors.writesWidth());
    // Outside scripts the script builtins are names like any other.
    EXPECT_EQ(compileError("strandPoint(0.5)"),
              "expression 'strandPoint(0.5)': unknown function 'strandPoint' at position 13");
}

TEST(CompileScript, LimitsChecksAfterParsingAtLineOneColumnOne) {
    // Every level keeps a vector on the stack: within the parser's nesting, past 128 floats.
    std::string deep = "per point { $v = ";
    // The 43 outer vectors wait while the innermost is built: 43 * 3 + 3 = 132 floats, over the
    // 128 that fit. With 41 levels it would be 126.
    for (int k = 0; k < 43; ++k)
        deep += "[1, 1, u] + (";
    deep += "[1, 1, u]" + std::string(43, ')') + "; }";
    const Failure nested = failureOf(deep);
    EXPECT_EQ(nested.message, "the script is nested too deeply");
    EXPECT_EQ(nested.line, 1);
    EXPECT_EQ(nested.column, 1);

    std::string text = "per point {";
    // A number assignment is a push and a store, so 32768 of them make 65536 instructions. Jump
    // targets are kept in a 16-bit slot, whose largest value is 65535.
    for (int k = 0; k < 32768; ++k)
        text += " $a = 1;";
    text += " }";
    const Failure tooLong = failureOf(text);
    EXPECT_EQ(tooLong.message, "the script is too long");
    EXPECT_EQ(tooLong.line, 1);
    EXPECT_EQ(tooLong.column, 1);

    // 28 fixed, param and channel registers, then three per vector local.
    std::string locals = "per point {";
    // 28 + 21836 * 3 = 65536 registers, again one more than a 16-bit slot's largest value. The
    // names must differ, as a repeated one would reuse its registers. The code has 2 * 21836 =
    // 43672 instructions, so the length limit isn't what stops it.
    for (int k = 0; k < 21836; ++k)
        locals += " $v" + std::to_string(k) + " = P;";
    locals += " }";
    EXPECT_EQ(failureOf(locals).message, "too many locals");
}

} // namespace
} // namespace velloran
