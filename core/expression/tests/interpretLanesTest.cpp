/*
 * Checks that interpreting many elements at once gives the results of interpreting them one by
 * one. A fixture holds a column of values per varying variable; from it come both a batch that
 * points into the columns and the separate inputs of a single lane. A list of texts is compiled
 * and run both ways over several batch sizes, comparing stack depth and result bits, and the
 * instructions met are checked for gaps. Short hand-made programs cover what happens to the output
 * when the stack holds too little.
 */
#include "expression/interpretLanes.h"

#include "compileText.h"
#include "expression/ExpressionEnvironment.h"
#include "expression/ExpressionInputs.h"
#include "expression/ExpressionMap.h"
#include "expression/ExpressionTables.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velloran {
namespace {

using namespace testing_expression;

// Values at the edges of the operators' and builtins' domains, then ordinary ones.
constexpr float laneEdgeValues[] = {0.0f,
                                    -0.0f,
                                    1.0f,
                                    -1.0f,
                                    0.5f,
                                    -8.0f,
                                    1e30f,
                                    -1e30f,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    2.5f,
                                    3.0f,
                                    0.25f,
                                    1.0f / 3.0f};

// Depends on its arguments alone, so a failure repeats. As 7 and 5 share no factor, each variable
// meets an edge value in every fifth lane: lane 1, variable 1 gives k = 10, hence
// laneEdgeValues[2] = 1. The rest are hashed numbers.
float laneValue(int lane, int variable) {
    const int k = lane * 7 + variable * 3;
    if (k % 5 == 0)
        return laneEdgeValues[(k / 5) % std::size(laneEdgeValues)];
    return unitFloat(hashMix(static_cast<std::uint64_t>(k))) * 4.0f - 2.0f;
}

// A map whose value follows the root and the channel.
class RootAndChannelMap final : public ExpressionMap {
public:
    // For the fixture's root (u 0.25, v 0.5), channels 0, 1 and 2 give 3, 3.125 and 3.25, so
    // mixing up channels changes the result.
    float value(const StrandRoot& location, int channel) const override {
        return location.u * 10.0f + location.v + 0.125f * static_cast<float>(channel);
    }
};

// Lanes whose variables all vary but a few shared ones, over channels and a map.
struct LaneFixture {
    // The longest run taken from the fixture is 64 lanes, so this has to be at least 64.
    static constexpr int lanes = maxExpressionLanes;
    // Variables 9 (index) and 26 (id) stay shared, as a strand's do along its points.
    static bool varies(int variable) { return variable != 9 && variable != 26; }

    // The columns of the shared variables stay empty; lanesFrom sets no pointer for them, and
    // their value comes from shared.
    std::vector<float> columns[expressionVariableCount];
    std::vector<float> tone = {3.0f, -2.5f, 7.0f};
    // Shorter than the lanes' points: the last lanes read past it.
    std::vector<float> weight;
    std::vector<const std::vector<float>*> strandChannels;
    std::vector<const std::vector<float>*> pointChannels;
    StrandRoot root{1, 0.25f, 0.5f};
    // Holds pointers to root and the channel tables above, so a copied fixture would still point
    // at the first one's members. Keep the fixture in place while its lanes or elements are in
    // use.
    ExpressionInputs shared;

    LaneFixture() {
        for (int v = 0; v < expressionVariableCount; ++v) {
            // Taken from lane 1000, which isn't among the lanes run, so reading shared where a
            // column is set would normally show.
            shared.variables[v] = laneValue(1000, v);
            if (varies(v))
                for (int i = 0; i < lanes; ++i)
                    columns[v].push_back(laneValue(i, v));
        }
        // Lane i reads point 40 + i, and there are 80 values, so lanes 40 to 63 of the full run
        // have none. Lane 0 gets 0.5 * 40 - 4 = 16.
        for (int k = 0; k < 80; ++k)
            weight.push_back(0.5f * static_cast<float>(k) - 4.0f);
        // Channel slots in the order the texts name them: tone, weight, missing.
        strandChannels = {&tone, nullptr, nullptr};
        // tone has a strand entry and weight a point entry; the third slot is null in both tables,
        // for a channel the inputs don't have.
        pointChannels = {nullptr, &weight, nullptr};
        shared.strandIndex = 1;
        shared.pointIndex = 40;
        shared.strandChannels = &strandChannels;
        shared.pointChannels = &pointChannels;
        shared.root = &root;
    }

    // The lanes `first` to `first + count`: columns and point index start there.
    ExpressionLanes lanesFrom(int first, int count, ExpressionInputs& sharedFrom) const {
        // The lanes keep a pointer to sharedFrom, so the caller owns it and must keep it alive
        // while they run.
        sharedFrom = shared;
        // Moves in step with the columns, so lane i of the run matches element(first + i).
        sharedFrom.pointIndex += static_cast<std::uint64_t>(first);
        ExpressionLanes run;
        run.shared = &sharedFrom;
        for (int v = 0; v < expressionVariableCount; ++v)
            if (varies(v))
                run.columns[v] = columns[v].data() + first;
        run.count = count;
        return run;
    }

    // Lane i's inputs, built on their own.
    ExpressionInputs element(int lane) const {
        // Copies the shared inputs, then overrides what a lane has of its own: the varying
        // variables and the point index.
        ExpressionInputs inputs = shared;
        for (int v = 0; v < expressionVariableCount; ++v)
            if (varies(v))
                inputs.variables[v] = columns[v][lane];
        inputs.pointIndex = shared.pointIndex + static_cast<std::uint64_t>(lane);
        return inputs;
    }
};

// The same bits, or both NaN: which NaN an operation on two NaNs keeps depends on the order the
// compiler gave its operands, and callers make every NaN 0.
::testing::AssertionResult sameFloat(float actual, float expected) {
    // Comparing bits tells 0 from -0, which == would take as equal.
    if (std::bit_cast<std::uint32_t>(actual) == std::bit_cast<std::uint32_t>(expected) ||
        (std::isnan(actual) && std::isnan(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " (bits " << std::hex << std::bit_cast<std::uint32_t>(actual)
           << ") against " << expected << " (bits " << std::bit_cast<std::uint32_t>(expected)
           << ")";
}

// Between them, every opcode of expressions and every inline builtin.
const char* const laneTexts[] = {
    "u * 2 + v",
    "x * index - id + u / 4 - (index < y) * 3",
    "u - v / x + y ^ z",
    "u % v + (u < v) + (u <= v) * 2 + (u > v) * 4 + (u >= v) * 8 + (u == v) * 16 + (u != v) * 32",
    "-u + (x ? y : z)",
    "sin(u) + cos(v) + tan(x) + asin(y) + acos(z) + atan(nx)",
    "abs(x) + sqrt(x) + floor(y) + ceil(y) + fract(z) + exp(u) + log(x) + sign(y)",
    "pow(x, y) + atan2(y, x) + min(u, v) + max(x, y) + mod(x, y) + step(u, v)",
    "rand(u) + rand + clamp(x, -0.5, 0.5) + mix(u, v, t) + smoothstep(0, 1, t) + noise(x * 3, y, "
    "z)",
    "fbm(P * 2 + [t, pt, pointIndex]) + hash(u, v) + cbrt(x) + hypot(x, y) + remap(u, 0.5, 0.1, "
    "0.2, 1)",
    "clamp(sin(x * 3) * 0.5 + 0.5, 0, 1) * smoothstep(0, 1, t)",
    "$r = x * x + y * y; $r > 0.25 ? sqrt($r) : 0",
    "tone * 1000 + weight + missing",
    "curve(t, 0, 0, 2, 1, 1, 2) + linearcurve(pt, 0, 0, 1, 1) + map(\"density\")",
    "P * 2 + 1",
    "u - P * N / [x, 0, z]",
    "-P + ~N",
    "x > 0 ? P : N",
    "y ? 4 : N",
    "[P.z, N[1], (P + N).y]",
    "floor(P * 4) + max(P, N) + normalize(P) + cross(P, N) * length(N)",
    "cmap(\"density\") * rotate(P, N, u)",
    "$a = P * u; $a + length($a) + [px, py, pz] * pointIndex",
};

ExpressionEnvironment rootMapEnvironment() {
    ExpressionEnvironment environment;
    // The name is ignored, so whatever map a text asks for resolves to this one kind.
    environment.resolveMap = [](const std::string&) {
        return std::shared_ptr<const ExpressionMap>(std::make_shared<RootAndChannelMap>());
    };
    return environment;
}

TEST(InterpretLanes, EveryLaneGivesTheOneElementBits) {
    const LaneFixture fixture;
    const ExpressionEnvironment environment = rootMapEnvironment();
    std::set<int> opcodes;
    std::set<int> inlineBuiltins;
    for (const char* text : laneTexts) {
        const Compiled compiled = compileText(text, {}, &environment);
        const ExpressionTables tables = compiled.program.tables();
        const std::vector<Instruction>& code = compiled.program.code;
        for (const Instruction& instruction : code) {
            opcodes.insert(static_cast<int>(instruction.op));
            // Builtins are recorded when their id is 24 or less, the range checked for gaps at the
            // end.
            if (instruction.op == Opcode::Call && instruction.arg <= 24)
                inlineBuiltins.insert(instruction.arg);
        }
        const bool vector = compiled.type == detail::ValueType::Vector;
        // One lane, an odd run and a full one, not all from the first lane.
        for (const auto& [first, count] : {std::pair{0, 1}, std::pair{3, 29}, std::pair{0, 64}}) {
            ExpressionInputs shared;
            const ExpressionLanes lanes = fixture.lanesFrom(first, count, shared);
            // The same -7 fills the batched and the single results, so a value that just one of
            // the two leaves unwritten stands out.
            std::vector<Vec3f> vectors(count, Vec3f{-7, -7, -7});
            std::vector<float> numbers(count, -7.0f);
            const int depth = vector ? interpretVectorLanes(code, lanes, tables, vectors.data())
                                     : interpretNumberLanes(code, lanes, tables, numbers.data());
            for (int i = 0; i < count; ++i) {
                const ExpressionInputs element = fixture.element(first + i);
                if (vector) {
                    Vec3f expected{-7, -7, -7};
                    // With different depths the values aren't worth comparing, so this check ends
                    // the test.
                    ASSERT_EQ(interpretVector(code, element, tables, expected), depth) << text;
                    EXPECT_TRUE(sameFloat(vectors[i].x, expected.x)) << text << ", lane " << i;
                    EXPECT_TRUE(sameFloat(vectors[i].y, expected.y)) << text << ", lane " << i;
                    EXPECT_TRUE(sameFloat(vectors[i].z, expected.z)) << text << ", lane " << i;
                } else {
                    float expected = -7.0f;
                    ASSERT_EQ(interpretNumber(code, element, tables, expected), depth) << text;
                    EXPECT_TRUE(sameFloat(numbers[i], expected))
                        << text << ", lane " << first + i << " of " << count;
                }
            }
        }
    }
    // These ranges guard laneTexts itself: removing the last text that uses an opcode or an inline
    // builtin fails here.
    for (int opcode = 0; opcode <= 12; ++opcode)
        EXPECT_TRUE(opcodes.count(opcode)) << "no text runs opcode " << opcode;
    for (int id = 0; id <= 24; ++id)
        EXPECT_TRUE(inlineBuiltins.count(id)) << "no text calls inline builtin " << id;
}

TEST(InterpretLanes, ResultReadsMatchTheFinalDepth) {
    // Default inputs are enough, as the code below reads no variable or channel.
    ExpressionInputs shared;
    ExpressionLanes lanes;
    lanes.shared = &shared;
    lanes.count = 3;
    std::vector<float> numbers(3, -1.0f);
    EXPECT_EQ(interpretNumberLanes({}, lanes, {}, numbers.data()), 0);
    EXPECT_EQ(numbers, std::vector<float>(3, -1.0f)) << "nothing on the stack";
    std::vector<Vec3f> vectors(3, Vec3f{9, 9, 9});
    // A vector result needs three floats, so with depth 2 nothing is written, not even x.
    EXPECT_EQ(
        interpretVectorLanes(std::vector<Instruction>{push(1), push(2)}, lanes, {}, vectors.data()),
        2);
    EXPECT_EQ(vectors, std::vector<Vec3f>(3, Vec3f{9, 9, 9})) << "fewer than three floats";
    EXPECT_EQ(interpretVectorLanes(std::vector<Instruction>{push(1), push(2), push(3)}, lanes, {},
                                   vectors.data()),
              3);
    EXPECT_EQ(vectors, std::vector<Vec3f>(3, (Vec3f{1, 2, 3})));
    // With the three script opcodes passed over, 2 and 3 are multiplied to 6 and one float
    // remains.
    const std::vector<Instruction> scriptCode = {push(2),
                                                 op(Opcode::Jump),
                                                 op(Opcode::StoreRegister),
                                                 op(Opcode::CallScript),
                                                 push(3),
                                                 op(Opcode::Infix, OperatorMultiply)};
    EXPECT_EQ(interpretNumberLanes(scriptCode, lanes, {}, numbers.data()), 1);
    EXPECT_EQ(numbers, std::vector<float>(3, 6.0f)) << "script opcodes are skipped";
    // The third output lies beyond the two lanes and must keep its -1.
    lanes.count = 2;
    numbers.assign(3, -1.0f);
    interpretNumberLanes(std::vector<Instruction>{push(5)}, lanes, {}, numbers.data());
    EXPECT_EQ(numbers, (std::vector<float>{5, 5, -1})) << "nothing past the lanes";
}

} // namespace
} // namespace velloran
