/*
 * Compiles short expression texts and compares the exact error or instruction list that calls
 * produce. compileText and compileError drive the parser; op, push and variable spell the expected
 * code, where a Call holds the builtin id, the number of floats it takes and the number it gives.
 * The map tests add an environment whose resolver counts its requests, to show which names the
 * parser asks for and how the reads of one map share a slot.
 */
#include "expression/detail/ExpressionParser.h"

#include "compileText.h"
#include "expression/ExpressionError.h"
#include "expression/ExpressionMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velloran {
namespace {

using namespace testing_expression;
using Code = std::vector<Instruction>;

// Writes the argument count times, as in "choose(P, P, P)" for 3; count is at least 1, since the
// first argument is written before the loop.
std::string repeatedArguments(const char* name, int count, const char* argument) {
    std::string text = std::string(name) + "(" + argument;
    for (int i = 1; i < count; ++i)
        text += std::string(", ") + argument;
    return text + ")";
}

// Positions are 1-based columns, and where one falls shows when the check runs. A wrong argument
// count is found after the whole call, so "sin(1, 2)", nine characters long, fails at 10. An
// unknown or unsupported name fails just after its "(", as in "foo(1)" at 5. A bad numeric map
// channel is reported where the argument starts, but a bad channel name just after its closing
// quote.
TEST(ExpressionParserCalls, ErrorsOfCalls) {
    const struct {
        std::string text;
        std::string message;
        int position;
    } cases[] = {
        {"rand(1, 2, 3, 4)", "rand takes 0 to 3 argument(s), got 4", 17},
        {"sin(1, 2)", "sin takes 1 argument(s), got 2", 10},
        {"spline(u, 1, 2)", "spline takes 5 to 64 argument(s), got 3", 16},
        {"printf(u)",
         "printf is not supported (expressions run on many threads at once): show a value by "
         "returning it",
         8},
        {"sprintf(u)", "sprintf is not supported: strings appear only as map names", 9},
        {"getVar(u)", "getVar is not supported: read the variable by its name ($name)", 8},
        {"foo(1)", "unknown function 'foo'", 5},
        {"u->foo()", "unknown function 'foo'", 8},
        {"hash(P)", "hash's arguments are numbers", 8},
        {"noise(P, 1)", "noise takes a point, noise(p), or 2 to 4 numbers, noise(x, y, z, w)", 12},
        {"noise()", "noise takes a point, noise(p), or 2 to 4 numbers, noise(x, y, z, w)", 8},
        {"wchoose(t, a)", "wchoose takes (t, value, weight, value, weight, ...)", 14},
        {"snoise4(P, P)", "argument 2 of snoise4 is a number, not a vector", 14},
        {"sin(u", "expected ')' after the arguments of sin", 6},
        {repeatedArguments("choose", 43, "P"), "choose takes too many vectors", 136},
        {"u->map(\"m\")", "map takes a map's name in quotes; -> can't give it one", 8},
        {"map(density)", "expected a name in quotes", 5},
        {"map(\"density)", "the quotes are not closed", 5},
        {"map(\"density\", 2.5)", "a map's channel is 0 (r), 1 (g), 2 (b), 3 (a) or 4 (luminance)",
         16},
        {"map(\"density\", $c)", "a map's channel is 0 (r), 1 (g), 2 (b), 3 (a) or 4 (luminance)",
         16},
        {"map(\"density\", 5)", "a map's channel is 0 (r), 1 (g), 2 (b), 3 (a) or 4 (luminance)",
         16},
        {"map(\"density\", \"red\")",
         "a map's channel is \"r\", \"g\", \"b\", \"a\" or \"luminance\"", 21},
        {"cmap(\"tint\", \"r\")", "cmap takes the map's name alone (it gives r, g, b)", 12},
        {"map(\"a%b\")", "map('a%b'): give the name of one of the groom's maps, map(\"name\")", 10},
        {"vmap('${DESC}')",
         "vmap('${DESC}'): give the name of one of the groom's maps, map(\"name\")", 15},
        {"map(\"density\" 1)", "expected ')' after the arguments of map", 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileError(c.text), errorAt(c.text, c.message, c.position)) << c.text;
}

// A vector argument takes three floats, so 42 of them make 126, which still fits the stack; the
// error table above expects 43, or 129 floats, to be refused.
TEST(ExpressionParserCalls, VectorArgumentsOfMathBuiltinsUpToTheStack) {
    const std::string fortyTwo = repeatedArguments("choose", 42, "P");
    const Compiled compiled = compileText(fortyTwo);
    EXPECT_EQ(compiled.type, detail::ValueType::Vector);
    EXPECT_EQ(compiled.program.code.back(), op(Opcode::CallEach, 59, 126, 3));
    EXPECT_LE(maxStackDepth(compiled.program.code), maxStackFloats);
}

// The cases pin how arguments are filled in and ordered. noise and snoise pad a lone number with
// zeros to a point, while dot and length spread it over three components with Splat. fbm and hsi
// append their missing trailing values. Calls on constants are not folded: deg(180) keeps its push
// and its Call.
TEST(ExpressionParserCalls, CodeOfCalls) {
    // The code of P, its three components in order; withP puts it before the rest of an expected
    // list.
    const Code p = {variable(2), variable(3), variable(4)};
    const auto withP = [&](Code tail) {
        Code code = p;
        code.insert(code.end(), tail.begin(), tail.end());
        return code;
    };
    // The step functions end with the value to be stepped, whichever way they are written:
    // smoothstep(u, 0, 1) and smoothstep(0, 1, u) both give 0, 1, u. With three constants the
    // first is taken as the value, so smoothstep(0.5, 0, 1) gives 0, 1, 0.5. CallEach counts the
    // floats of all components: clamp(P, 0, 1) takes 9, three for each argument.
    const struct {
        const char* text;
        Code code;
    } cases[] = {
        {"deg(180)", {push(180), op(Opcode::Call, 28, 1, 1)}},
        {"noise(u, v)", {variable(0), variable(1), push(0), op(Opcode::Call, 24, 3, 1)}},
        {"noise(1, 2, 3, 4)", {push(1), push(2), push(3), push(4), op(Opcode::Call, 66, 4, 1)}},
        {"noise(u)", {variable(0), push(0), push(0), op(Opcode::Call, 82, 3, 1)}},
        {"noise(P)", withP({op(Opcode::Call, 82, 3, 1)})},
        {"rand()", {variable(8)}},
        {"rand(5)", {push(5), op(Opcode::Call, 20, 1, 1)}},
        {"rand(0, 1)", {push(0), push(1), op(Opcode::Call, 65, 2, 1)}},
        {"rand(0, 1, 7)", {push(0), push(1), push(7), op(Opcode::Call, 65, 3, 1)}},
        {"smoothstep(u, 0, 1)", {push(0), push(1), variable(0), op(Opcode::Call, 23, 3, 1)}},
        {"smoothstep(0, 1, u)", {push(0), push(1), variable(0), op(Opcode::Call, 23, 3, 1)}},
        {"smoothstep(0.5, 0, 1)", {push(0), push(1), push(0.5f), op(Opcode::Call, 23, 3, 1)}},
        {"linearstep(u, v, 1)", {variable(1), push(1), variable(0), op(Opcode::Call, 33, 3, 1)}},
        {"u->smoothstep(0, 1)", {push(0), push(1), variable(0), op(Opcode::Call, 23, 3, 1)}},
        {"sin(P)", withP({op(Opcode::CallEach, 0, 3, 3)})},
        {"pow(P, 2)", withP({push(2), op(Opcode::Splat), op(Opcode::CallEach, 14, 6, 3)})},
        {"clamp(P, 0, 1)", withP({push(0), op(Opcode::Splat), push(1), op(Opcode::Splat),
                                  op(Opcode::CallEach, 21, 9, 3)})},
        {"fbm(P)", withP({push(6), push(2), push(0.5f), op(Opcode::Call, 89, 6, 1)})},
        {"fbm(P, 3)", withP({push(3), push(2), push(0.5f), op(Opcode::Call, 89, 6, 1)})},
        {"vfbm(u)",
         {variable(0), push(0), push(0), push(6), push(2), push(0.5f), op(Opcode::Call, 90, 6, 3)}},
        {"dot(P, 1)", withP({push(1), op(Opcode::Splat), op(Opcode::Call, 67, 6, 1)})},
        {"cross(1, P)",
         {push(1), op(Opcode::Splat), variable(2), variable(3), variable(4),
          op(Opcode::Call, 68, 6, 3)}},
        {"snoise(P)", withP({op(Opcode::Call, 83, 3, 1)})},
        {"snoise(u)", {variable(0), push(0), push(0), op(Opcode::Call, 83, 3, 1)}},
        {"x->length()", {variable(2), op(Opcode::Splat), op(Opcode::Call, 69, 3, 1)}},
        {"hsi(P, 0.1, 1, 1)",
         withP({push(0.1f), push(1), push(1), push(1), op(Opcode::Call, 80, 7, 3)})},
        {"wchoose(t, u, 1)", {variable(18), variable(0), push(1), op(Opcode::Call, 60, 3, 1)}},
        {"hash(u, 2)", {variable(0), push(2), op(Opcode::Call, 62, 2, 1)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compileText(c.text).program.code, c.code) << c.text;
}

// Stands in for a real map; the tests compare its address, not its value.
class ConstantMap : public ExpressionMap {
public:
    float value(const StrandRoot&, int) const override { return 1.0f; }
};

// Knows the single map "density" and counts every request, including those for names it does not
// have.
struct CountingResolver {
    std::shared_ptr<const ExpressionMap> density = std::make_shared<ConstantMap>();
    // Shared, because the resolver is stored in an environment that is returned by value: the
    // copies must add to the one count the test reads.
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    ExpressionEnvironment environment() const {
        ExpressionEnvironment environment;
        // Captures the shared pointers by copy, so the environment does not depend on the resolver
        // object's lifetime.
        environment.resolveMap = [map = density, calls = calls](const std::string& name) {
            ++*calls;
            return name == "density" ? map : nullptr;
        };
        return environment;
    }
};

// A map read takes no floats from the stack, hence count 0: the map is found through slot, an
// index into the program's maps, and the channel travels in value.
Instruction mapCall(int id, int width, int slot, float channel) {
    return {.op = Opcode::Call,
            .arg = static_cast<std::uint8_t>(id),
            .count = 0,
            .width = static_cast<std::uint8_t>(width),
            .slot = static_cast<std::uint16_t>(slot),
            .value = channel};
}

// Without a channel the call carries 4, luminance, also for cmap and vmap, which give three
// floats. "lum" is accepted for "luminance" and 0x3 as a number. The two paths reduce to the name
// "density", so they compile to the same call as the plain name.
TEST(ExpressionParserCalls, MapReadsNameTheirChannel) {
    const struct {
        const char* text;
        Instruction call;
    } cases[] = {
        {"map(\"density\")", mapCall(108, 1, 0, 4)},
        {"map( 'density' , \"r\" )", mapCall(108, 1, 0, 0)},
        {"map(\"density\", 2)", mapCall(108, 1, 0, 2)},
        {"map(\"density\", \"lum\")", mapCall(108, 1, 0, 4)},
        {"map(\"density\", 0x3)", mapCall(108, 1, 0, 3)},
        {"cmap(\"density\")", mapCall(109, 3, 0, 4)},
        {"vmap(\"density\")", mapCall(109, 3, 0, 4)},
        {"map('${DESC}/paintmaps/density/')", mapCall(108, 1, 0, 4)},
        {"map('maps\\density.PTX')", mapCall(108, 1, 0, 4)},
    };
    const CountingResolver resolver;
    const ExpressionEnvironment environment = resolver.environment();
    for (const auto& c : cases) {
        const Compiled compiled = compileText(c.text, {}, &environment);
        EXPECT_EQ(compiled.program.code, Code{c.call}) << c.text;
        EXPECT_EQ(compiled.program.mapNames, std::vector<std::string>{"density"}) << c.text;
        // Guards the index on the next line.
        ASSERT_EQ(compiled.program.maps.size(), 1u);
        EXPECT_EQ(compiled.program.maps[0], resolver.density) << c.text;
    }
}

TEST(ExpressionParserCalls, MapsResolveOnceAndMissingOnesFail) {
    const CountingResolver resolver;
    const ExpressionEnvironment environment = resolver.environment();
    // Three reads with different channels and widths, yet one resolver request, one name and slot
    // 0 throughout: maps are shared by name, and the channel stays with the instruction.
    const Compiled twice = compileText(
        "map(\"density\") + map(\"density\", 0) * cmap(\"density\").x", {}, &environment);
    EXPECT_EQ(*resolver.calls, 1);
    EXPECT_EQ(twice.program.mapNames.size(), 1u);
    // Taking .x of the cmap result may add instructions of other kinds, so only the calls are
    // checked.
    for (const Instruction& instruction : twice.program.code)
        if (instruction.op == Opcode::Call) {
            EXPECT_EQ(instruction.slot, 0);
        }

    // A missing map written as a plain name gets the short message; one written as a path, below,
    // also gets the name that was cut from it.
    EXPECT_EQ(compileError("map(\"other\")", {}, &environment),
              errorAt("map(\"other\")", "no map named 'other' (Maps > Paint lists them)", 13));
    const std::string path = "map('${DESC}/paintmaps/other/')";
    EXPECT_EQ(
        compileError(path, {}, &environment),
        errorAt(path,
                "map('${DESC}/paintmaps/other/'): XGen's paint maps do not carry over; Velloran "
                "reads the groom's own maps by name, here 'other', and the groom has none of "
                "that name (paint one in Maps > Paint, or write map(\"name\"))",
                32));

    // Without an environment or a resolver no map is asked for and none fails.
    const ExpressionEnvironment noResolver;
    // The cast gives both list elements one pointer type, without which the list's type could not
    // be deduced.
    for (const ExpressionEnvironment* none :
         {static_cast<const ExpressionEnvironment*>(nullptr), &noResolver}) {
        const Compiled unresolved = compileText("map(\"other\") + map(\"density\")", {}, none);
        // Names are still recorded, in order of first use, and maps keeps a null entry for each,
        // so a slot indexes both lists alike.
        EXPECT_EQ(unresolved.program.mapNames, (std::vector<std::string>{"other", "density"}));
        ASSERT_EQ(unresolved.program.maps.size(), 2u);
        EXPECT_EQ(unresolved.program.maps[0], nullptr);
        EXPECT_EQ(unresolved.program.maps[1], nullptr);
    }
}

} // namespace
} // namespace velloran
