/*
 * Calls the scalar built-ins directly with plain float arguments, without compiling an expression,
 * and compares the results, mostly bit for bit. The helper call() looks a function up by name and
 * puts the strand's random number into the inputs, so tests can tell which functions depend on it.
 * Further tests pin the hash, the rounding of the degree conversions and the zero returned for ids
 * that callBuiltin() does not compute.
 */
#include "expression/callBuiltin.h"

#include "expression/BuiltinFunction.h"
#include "expression/ExpressionInputs.h"
#include "expression/expressionHash.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velloran {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

float call(const char* name, std::vector<float> args, float strandRand = 0.0f) {
    ExpressionInputs inputs;
    // Slot 8 of the variables is where the random functions read the strand's own random number.
    inputs.variables[8] = strandRand;
    return callBuiltin(builtinId(name), args.data(), static_cast<int>(args.size()), inputs);
}

std::string show(const char* name, const std::vector<float>& args) {
    std::string text = std::string(name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + std::to_string(args[i]);
    return text + ")";
}

TEST(CallBuiltin, ScalarEdgeCases) {
    // The choosing functions scale and limit their first argument: choose at 0.5 over three values
    // gives 1.5, so entry 1, which is 20, and at 1 it stays on the last. wchoose at 0.6 with
    // weights 1 and 1 reaches 1.2, past the first weight, and takes 20; if no weight is positive,
    // it returns the first value.
    const struct {
        const char* name;
        // Argument order differs between functions: gaussstep takes the value first and its bounds
        // after it, while linearstep and smoothstep take the value last, so {0, 2, 0.5} is 0.5
        // between 0 and 2, a quarter of the way.
        std::vector<float> args;
        // Compared exactly, so a change in the order of operations that alters the last bit can
        // fail a row. Undefined inputs have fixed results too: a zero divisor, a negative root and
        // the logarithm of 0 give 0, and fit with an empty source range gives the low target.
        float expected;
    } cases[] = {
        {"mod", {-1, 3}, 2},
        {"mod", {1, -3}, -2},
        {"mod", {1, 0}, 0},
        {"fmod", {-1, 3}, -1},
        {"fmod", {1, 0}, 0},
        {"clamp", {0.5f, 1, 0}, 0.5f},
        {"clamp", {2, 1, 0}, 1},
        {"clamp", {-1, 1, 0}, 0},
        {"choose", {1, 10, 20, 30}, 30},
        {"choose", {0.999f, 10, 20, 30}, 30},
        {"choose", {-1, 10, 20, 30}, 10},
        {"choose", {0.5f, 10, 20, 30}, 20},
        {"wchoose", {0.5f, 10, 0, 20, -1}, 10},
        {"wchoose", {0, 10, 0, 20, 1, 30, 1}, 20},
        {"wchoose", {0.6f, 10, 1, 20, 1}, 20},
        {"wchoose", {2, 10, 1, 20, 1, 30, 0}, 20},
        {"pick", {5, 3, 1}, 3},
        {"cycle", {-1, 0, 3}, 3},
        {"cycle", {5, 2, 4}, 4},
        {"cycle", {1, 4, 2}, 4},
        {"spline", {0, 1, 2, 4, 8, 16}, 2},
        {"spline", {1, 1, 2, 4, 8, 16}, 8},
        {"spline", {-3, 1, 2, 4, 8, 16}, 2},
        {"gaussstep", {0, 0, 1}, 0.00390625f},
        {"gaussstep", {-1, 0, 1}, 0},
        {"gaussstep", {1, 0, 1}, 1},
        {"gaussstep", {2, 1, 0}, 0},
        {"remap", {0.5f, 0, 1, 0, 0}, 1},
        {"remap", {-0.5f, 0, 1, 0, 0}, 1},
        {"remap", {1, 0, 1, 0, 0}, 0},
        {"remap", {-1, 0, 1, 0, 0}, 0},
        {"remap", {1.5f, 0, 1, 1, 0}, 0.5f},
        {"sqrt", {-4}, 0},
        {"log", {0}, 0},
        {"log10", {-1}, 0},
        {"gamma", {4, 2}, 2},
        {"gamma", {4, 0}, 0},
        {"bias", {0.25f, 0.5f}, 0.25f},
        {"bias", {0.25f, 1.5f}, 1},
        {"bias", {0, 0.5f}, 0},
        {"sign", {nan}, 0},
        {"sign", {-2}, -1},
        {"step", {nan, 1}, 1},
        {"boxstep", {1, nan}, 1},
        {"max", {1, nan}, 1},
        {"linearstep", {1, 1, 0.5f}, 0},
        {"linearstep", {0, 2, 0.5f}, 0.25f},
        {"smoothstep", {0, 2, 1}, 0.5f},
        {"expand", {2, 1, 1}, 1},
        {"expand", {3, 1, 2}, 2},
        {"fit", {5, 1, 1, 7, 9}, 7},
        {"fit", {0.5f, 0, 1, 10, 20}, 15},
        {"compress", {0.5f, 10, 20}, 15},
        {"invert", {0.25f}, 0.75f},
        {"round", {-2.5f}, -3},
        {"trunc", {-2.5f}, -2},
        {"fract", {-0.25f}, 0.75f},
        {"noise", {0, 0, 0}, 0.5f},
        {"rand", {10, 20}, 12.5f},
    };
    for (const auto& c : cases) {
        // The ranged rand row depends on this value: 10 + 0.25 * (20 - 10) = 12.5.
        const float strandRand = 0.25f;
        // rand with two arguments is the ranged form.
        const float got = std::string(c.name) == "rand"
                              ? callBuiltin(BuiltinRandRange, c.args.data(), 2,
                                            [&] {
                                                ExpressionInputs inputs;
                                                inputs.variables[8] = strandRand;
                                                return inputs;
                                            }())
                              : call(c.name, c.args, strandRand);
        EXPECT_EQ(got, c.expected) << show(c.name, c.args);
    }
    // NaN equals nothing, itself included, so this case cannot be a table row. The place of the
    // NaN matters: max in the table has it second and returns 1.
    EXPECT_TRUE(std::isnan(call("min", {nan, 1})));
    // Arguments outside -1 to 1 are limited to the nearest end, where the plain library functions
    // would return NaN.
    EXPECT_EQ(call("asin", {2}), call("asin", {1}));
    EXPECT_EQ(call("acosd", {-3}), call("acosd", {-1}));
}

TEST(CallBuiltin, DegreeFactorIsOneUlpBelowTheNearestFloat) {
    // Built from its bits because the exact float matters: a decimal literal for 180 / pi would
    // round to the neighbour one step higher.
    const float factor = std::bit_cast<float>(0x42652EE0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(call("degrees", {1})), 0x42652EE0u);
    // The arc sine is rounded to float before the factor is applied in float. Multiplying in
    // double and rounding once could give a different last bit.
    EXPECT_EQ(call("asind", {1}), static_cast<float>(std::asin(1.0)) * factor);
    EXPECT_EQ(call("atan2d", {1, 1}), static_cast<float>(std::atan2(1.0, 1.0)) * factor);
    EXPECT_EQ(call("radians", {180}), 180.0f * 0.0174532924f);
    // For the sine, the conversion to radians happens in float and only the sine itself in double.
    EXPECT_EQ(call("sind", {90}), static_cast<float>(std::sin(double(90.0f * 0.0174532924f))));
}

TEST(CallBuiltin, PickIsStablePerIndexAndFollowsWeights) {
    for (float index : {0.0f, 1.0f, 2.5f, -7.0f, 1234.0f}) {
        // The weights 0, 0, 1 belong to the values 0, 1 and 2, so only 2 can come up whatever the
        // index is.
        EXPECT_EQ(call("pick", {index, 0, 2, 0, 0, 1}), 2) << index;
        const float plain = call("pick", {index, 0, 9}, 0.1f);
        EXPECT_EQ(call("pick", {index, 0, 9}, 0.9f), plain) << "pick ignores the strand";
        EXPECT_GE(plain, 0);
        EXPECT_LE(plain, 9);
        EXPECT_EQ(plain, std::floor(plain));
        // Only value 4 of 2..6 carries weight beyond the unweighted rest (none here).
        EXPECT_EQ(call("pick", {index, 2, 6, 0, 0, 5, 0, 0}), 4) << index;
    }
    // The two zeros compare equal but have different bits, so the sign has to be dropped before
    // hashing.
    EXPECT_EQ(call("pick", {0.0f, 0, 9}), call("pick", {-0.0f, 0, 9}));
    // Different indices spread over the range.
    std::vector<int> seen(10, 0);
    // 200 picks over ten values average 20 each, so a value that is missing altogether points to a
    // poor spread.
    for (int i = 0; i < 200; ++i)
        ++seen[static_cast<std::size_t>(call("pick", {float(i), 0, 9}))];
    for (int count : seen)
        EXPECT_GT(count, 0);
}

TEST(CallBuiltin, HashIgnoresTheZeroSignAndKeepsArgumentOrder) {
    // Fixed outputs of the mixing step. A change here would change the random-looking results of
    // existing expressions.
    EXPECT_EQ(hashMix(19028), 0xEE83BFC8A6DE0083ull);
    EXPECT_EQ(hashMix(37316), 0x98034C1D6DB70AD7ull);
    EXPECT_EQ(call("hash", {0}), call("hash", {-0.0f}));
    EXPECT_NE(call("hash", {1, 2}), call("hash", {2, 1}));
    // Spells out the path for one argument: start from the mixed constant, fold in the argument's
    // bits, then map the result to a unit float.
    EXPECT_EQ(call("hash", {1}), unitFloat(hashCombine(hashMix(19028), bits(1.0f))));
    EXPECT_EQ(call("hash", {1}, 0.1f), call("hash", {1}, 0.7f));
}

TEST(CallBuiltin, SeededRandMixesTheStrandsRand) {
    const float a = call("rand", {5}, 0.25f);
    EXPECT_EQ(a, call("rand", {5}, 0.25f));
    EXPECT_NE(a, call("rand", {5}, 0.5f));
    // The seed and the strand's number are hashed together, so the result repeats for one strand
    // and differs between strands.
    EXPECT_EQ(a, unitFloat(hashFloatPair(5, 0.25f)));
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 1);
    ExpressionInputs inputs;
    inputs.variables[8] = 0.25f;
    const float seeded[] = {0, 10, 5};
    // The third argument is the seed. The range 0 to 10 scales the same fraction that rand(5) gave
    // for this strand.
    EXPECT_EQ(callBuiltin(BuiltinRandRange, seeded, 3, inputs), 10 * a);
}

TEST(CallBuiltin, OtherKindsAndUnknownIdsGiveZero) {
    const float args[6] = {1, 2, 3, 4, 5, 6};
    // The arguments are nonzero, so a zero can only come from the fallback and not from a
    // computation that happens to read them.
    for (int id : {67, 70, 104, 108, 110, 200, -1})
        EXPECT_EQ(callBuiltin(id, args, 6, {}), 0) << id;
}

// Converting NaN or a value too large for int is undefined in C++, so NaN is mapped to 0 and the
// rest limited to a billion either way. Fractions are cut towards zero: -3.7 gives -3, not -4.
TEST(CallBuiltin, TruncateClamped) {
    EXPECT_EQ(truncateClamped(nan), 0);
    EXPECT_EQ(truncateClamped(-3.7f), -3);
    EXPECT_EQ(truncateClamped(3.7f), 3);
    EXPECT_EQ(truncateClamped(2e9f), 1000000000);
    EXPECT_EQ(truncateClamped(-std::numeric_limits<float>::infinity()), -1000000000);
}

} // namespace
} // namespace velloran
