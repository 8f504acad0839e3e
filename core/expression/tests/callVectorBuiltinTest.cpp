/*
 * Compiles expression texts and runs them on the interpreter to check vector, colour, noise, curve
 * and map built-ins. The helper vectorOf() carries a text through compilation and evaluation and
 * returns a Vec3f for numbers as well, so most tests only compare its results. The colour test
 * also calls the conversion functions directly, and the last test calls callVectorBuiltin() with
 * hand-made instructions to reach cases outside its tables.
 */
#include "expression/callVectorBuiltin.h"

#include "compileText.h"
#include "expression/BuiltinFunction.h"
#include "expression/ExpressionEnvironment.h"
#include "expression/ExpressionMap.h"
#include "expression/detail/hslColor.h"
#include "expressionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velloran {
namespace {

using namespace testing_expression;
using exprtest::near;
using enum exprtest::Variable;

// The value of a vector (or number) text as the machine leaves it, on inputs with u and t set.
Vec3f vectorOf(const std::string& text, float u = 0.0f, float t = 0.0f,
               const ExpressionEnvironment* environment = nullptr,
               const StrandRoot* root = nullptr) {
    const Compiled compiled = compileText(text, {}, environment);
    ExpressionInputs inputs;
    inputs.variables[U] = u;
    inputs.variables[T] = t;
    inputs.root = root;
    // The compiled type decides which interpreter entry fits the code. A number is copied into all
    // three components, so tables can mix both kinds and tests can read .x.
    if (compiled.type == detail::ValueType::Number) {
        float out = 0.0f;
        interpretNumber(compiled.program.code, inputs, compiled.program.tables(), out);
        return {out, out, out};
    }
    Vec3f out;
    interpretVector(compiled.program.code, inputs, compiled.program.tables(), out);
    return out;
}

TEST(CallVectorBuiltin, VectorOperations) {
    struct Case {
        const char* text;
        Vec3f expected;
    };
    // Degenerate input has a defined result: normalizing a zero vector, or asking for its angle,
    // gives 0, and parallel vectors have no common perpendicular, so ortho gives 0. Rotation axes
    // need not have length 1, and a zero axis leaves the vector alone. The up rows turn the vector
    // by the rotation that takes the y axis to the second argument; for [0, -1, 0] that is a half
    // turn about x, so [1, 2, 3] becomes [1, -2, -3].
    const Case cases[] = {
        {"dot([1, 2, 3], [4, 5, 6])", {32, 32, 32}},
        {"cross([1, 0, 0], [0, 1, 0])", {0, 0, 1}},
        {"length([3, 0, 4])", {5, 5, 5}},
        {"distance([1, 1, 1], [1, 4, 5])", {5, 5, 5}},
        {"normalize([3, 0, 4])", {0.6f, 0, 0.8f}},
        {"normalize([0, 0, 0])", {0, 0, 0}},
        {"ortho([1, 2, 3], [2, 4, 6])", {0, 0, 0}},
        {"ortho([2, 0, 0], [0, 3, 0])", {0, 0, 1}},
        {"angle([0, 0, 0], [1, 0, 0])", {0, 0, 0}},
        {"angle([1, 0, 0], [0, 2, 0])", {1.5707964f, 1.5707964f, 1.5707964f}},
        {"rotate([1, 0, 0], [0, 0, 2], 1.5707964)", {0, 1, 0}},
        {"rotate([1, 2, 3], [0, 0, 0], 1)", {1, 2, 3}},
        {"up([1, 2, 3], [0, 1, 0])", {1, 2, 3}},
        {"up([1, 2, 3], [0, 5, 0])", {1, 2, 3}},
        {"up([1, 2, 3], [0, -1, 0])", {1, -2, -3}},
        {"up([1, 2, 3], [0, 0, 0])", {1, 2, 3}},
        {"up([0, 1, 0], [1, 0, 0])", {1, 0, 0}},
        {"up([0, 1, 0], [0, 0, 3])", {0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(vectorOf(c.text), c.expected)) << c.text;
}

TEST(CallVectorBuiltin, IndexOfReadsComponentsZeroToTwoAndGivesZeroOutside) {
    // u is not constant, so the component is chosen at run time.
    const std::pair<float, float> cases[] = {{0, 4}, {1, 5},  {2.9f, 6},
                                             {3, 0}, {-1, 0}, {-0.5f, 4}};
    for (const auto& [index, expected] : cases)
        EXPECT_EQ(vectorOf("[4, 5, 6][u]", index).x, expected) << "index " << index;
}

TEST(CallVectorBuiltin, ColourConversionsInvertEachOtherInAndOutsideTheUnitRange) {
    // The second row has components below 0 and above 1, which scene colours may contain and the
    // round trip must preserve.
    const Vec3f colors[] = {{0.2f, 0.5f, 0.9f},  {0.9f, 0.1f, 0.1f},  {0.3f, 0.8f, 0.3f},
                            {1.5f, 0.2f, -0.3f}, {-0.5f, 2.0f, 0.5f}, {0.8f, 0.9f, 1.4f}};
    for (const Vec3f& c : colors) {
        const Vec3f hsl = detail::rgbToHsl(c);
        EXPECT_GE(hsl.x, 0.0f) << c;
        // Hue is a turn around the circle, so 1 would mean the same as 0 and is left out of the
        // range.
        EXPECT_LT(hsl.x, 1.0f) << c;
        EXPECT_TRUE(near(detail::hslToRgb(hsl), c, 2e-6f)) << c;
        const std::string text = "hsltorgb(rgbtohsl([" + std::to_string(c.x) + ", " +
                                 std::to_string(c.y) + ", " + std::to_string(c.z) + "]))";
        EXPECT_TRUE(near(vectorOf(text), c, 2e-6f)) << text;
    }
    // A grey has no hue; both hue and saturation come out as 0 and only the lightness remains.
    EXPECT_EQ(vectorOf("rgbtohsl([0.4, 0.4, 0.4])"), (Vec3f{0, 0, 0.4f}));
    EXPECT_TRUE(near(vectorOf("rgbtohsl([1, 0, 0])"), {0, 1, 0.5f}));
    EXPECT_TRUE(near(vectorOf("rgbtohsl([0, 0, 1])"), {0.6666667f, 1, 0.5f}));
}

TEST(CallVectorBuiltin, SaturateAndTheHsiAdjustments) {
    // The brightness is a weighted sum, here about 0.465. Amount 0 replaces every component with
    // it, and amount 1 changes nothing.
    const float lum = 0.2126f * 0.2f + 0.7152f * 0.5f + 0.0722f * 0.9f;
    EXPECT_TRUE(near(vectorOf("saturate([0.2, 0.5, 0.9], 0)"), {lum, lum, lum}));
    EXPECT_TRUE(near(vectorOf("saturate([0.2, 0.5, 0.9], 1)"), {0.2f, 0.5f, 0.9f}));
    // An amount above 1 pushes components away from the brightness of about 0.27. The green of 0.1
    // would end near -0.24 on a straight line, so it is held at 0.
    EXPECT_EQ(vectorOf("saturate([0.9, 0.1, 0.1], 3)").y, 0.0f) << "clamped at 0";
    // A hue turn of 120 degrees takes red to green.
    EXPECT_TRUE(near(vectorOf("hsi([1, 0, 0], 120, 1, 1)"), {0, 1, 0}));
    // An intensity factor of 2 doubles each component, and the result may exceed 1.
    EXPECT_TRUE(near(vectorOf("hsi([0.2, 0.4, 0.6], 0, 1, 2)"), {0.4f, 0.8f, 1.2f}));
    // The optional last argument is a mask; at 0 the other settings have no effect.
    EXPECT_TRUE(near(vectorOf("hsi([0.2, 0.4, 0.6], 90, 0.5, 2, 0)"), {0.2f, 0.4f, 0.6f}));

    const char* color = "[0.2, 0.1, 0.3]";
    const std::string adjusted = std::string("hsi(") + color + ", 30, 1.5, 1.2)";
    EXPECT_TRUE(
        near(vectorOf(std::string("midhsi(") + color + ", 30, 1.5, 1.2, 0.5)"), {0.2f, 0.1f, 0.3f}))
        << "the mask's middle leaves the colour";
    EXPECT_TRUE(
        near(vectorOf(std::string("midhsi(") + color + ", 30, 1.5, 1.2, 1)"), vectorOf(adjusted)))
        << "mask 1 applies the whole adjustment";
    // Starts from the adjusted colour, so mask 0 has to lead back to the original. Two adjustments
    // in a row add rounding, hence the wider tolerance.
    EXPECT_TRUE(
        near(vectorOf("midhsi(" + adjusted + ", 30, 1.5, 1.2, 0)"), {0.2f, 0.1f, 0.3f}, 1e-5f))
        << "mask 0 applies its inverse";
}

TEST(CallVectorBuiltin, CellNoiseIsFlatInsideACell) {
    const Vec3f a = vectorOf("ccellnoise([0.1, 0.2, 0.3])");
    // Both points round down to cell (0, 0, 0), so the values must be identical, not just close.
    EXPECT_EQ(vectorOf("ccellnoise([0.9, 0.8, 0.7])"), a);
    EXPECT_NE(vectorOf("ccellnoise([1.1, 0.2, 0.3])"), a);
    const float value = vectorOf("cellnoise([2.1, -0.5, 7.9])").x;
    // Rounding goes down and not towards zero: -0.5 and -0.01 both lie in cell -1, so the two
    // points share cell (2, -1, 7). Moving x to 3.01 enters the next cell.
    EXPECT_EQ(vectorOf("cellnoise([2.99, -0.01, 7.01])").x, value);
    EXPECT_NE(vectorOf("cellnoise([3.01, -0.01, 7.01])").x, value);
    EXPECT_GE(value, 0.0f);
    EXPECT_LT(value, 1.0f);
    for (const float c : {a.x, a.y, a.z}) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LT(c, 1.0f);
    }
}

TEST(CallVectorBuiltin, VoronoiJitterTypesAndEdges) {
    for (int k = 0; k < 50; ++k) {
        // The coordinates move at different rates and change sign, so the samples fall in many
        // cells.
        const std::string p = "[" + std::to_string(0.37f * k) + ", " +
                              std::to_string(1.3f - 0.11f * k) + ", " +
                              std::to_string(0.05f * k * k) + "]";
        for (const char* type : {"1", "2", "3", "4", "5"}) {
            const std::string call = std::string(", ") + type;
            // Exact equality shows that a zero jitter is replaced by 0.001 before use, for each of
            // the five types.
            EXPECT_EQ(vectorOf("voronoi(" + p + call + ", 0)").x,
                      vectorOf("voronoi(" + p + call + ", 0.001)").x)
                << "jitter 0 is 0.001 at " << p;
        }
        EXPECT_GE(vectorOf("voronoi(" + p + ", 4)").x, 0.0f) << p;
        EXPECT_EQ(vectorOf("voronoi(" + p + ", 9)").x, 0.0f) << "an unknown type";
    }
    // With the points at the cells' centres: far from the borders at a centre, 0 on a border.
    EXPECT_NEAR(vectorOf("voronoi([0.5, 0.5, 0.5], 5, 0)").x, 1.0f, 1e-6f);
    // Even at jitter 0 the points sit slightly off the centres, so the border is only
    // approximately at x = 1 and the tolerance is larger.
    EXPECT_NEAR(vectorOf("voronoi([1.0, 0.5, 0.5], 5, 0)").x, 0.0f, 0.02f);
    EXPECT_TRUE(near(vectorOf("pvoronoi([0.4, 0.6, 0.5], 0)"), {0.5f, 0.5f, 0.5f}, 1e-3f));
    // An unknown type gives a zero vector in the colour form as well.
    EXPECT_EQ(vectorOf("cvoronoi([0.4, 0.6, 0.5], 7)"), (Vec3f{}));
}

TEST(CallVectorBuiltin, FractalOctavesAreClampedAndTruncated) {
    const char* point = "[0.3, 1.7, -2.2]";
    const auto fbm = [&](const char* octaves) {
        return vectorOf(std::string("fbm(") + point + ", " + octaves + ")").x;
    };
    // The octave count is limited to 1 to 8 and cut to a whole number: 0 counts as 1, 20 as 8 and
    // 2.7 as 2.
    EXPECT_EQ(fbm("0"), fbm("1"));
    EXPECT_EQ(fbm("20"), fbm("8"));
    EXPECT_EQ(fbm("2.7"), fbm("2"));
    EXPECT_NE(fbm("2"), fbm("3"));
    EXPECT_EQ(vectorOf(std::string("fbm(") + point + ")").x, fbm("6")) << "6 octaves by default";
    // noise is the signed form moved from the range around 0 to the range around 0.5; the next
    // check expects the same relation between the vector forms.
    EXPECT_NEAR(vectorOf("noise([0.3, 1.7, -2.2])").x,
                0.5f * vectorOf("snoise([0.3, 1.7, -2.2])").x + 0.5f, 1e-7f);
    EXPECT_TRUE(near(vectorOf("cnoise([0.3, 1.7, -2.2])"),
                     vectorOf("vnoise([0.3, 1.7, -2.2])") * 0.5f + Vec3f{0.5f, 0.5f, 0.5f}, 1e-7f));
    EXPECT_GE(vectorOf(std::string("turbulence(") + point + ")").x, 0.5f);
    const Vec3f turbulence = vectorOf(std::string("vturbulence(") + point + ")");
    EXPECT_GE(std::min({turbulence.x, turbulence.y, turbulence.z}), 0.0f);
    // The second point is the first moved by 2 on each axis, one full period. A single number as
    // period means the same for all three axes.
    EXPECT_EQ(vectorOf("pnoise([1.25, 0.5, 0.75], 2)").x,
              vectorOf("pnoise([3.25, 2.5, 2.75], [2, 2, 2])").x)
        << "periodic";
}

TEST(CallVectorBuiltin, CurvesThroughKeysAndPairs) {
    // Keys (0, 0, linear), (0.5, 1, none), (1, 3, linear).
    const char* keyed = "curve(t, 0, 0, 1, 0.5, 1, 0, 1, 3, 1)";
    // The code of a key governs the stretch that starts at it: 0.25 lies halfway along the linear
    // first stretch and gives 0.5, while 0.75 and 0.99 hold the middle key's 1 until the last key
    // is reached. Outside the keys the end values continue.
    const std::pair<float, float> cases[] = {{-1, 0},    {0, 0},     {0.25f, 0.5f}, {0.5f, 1},
                                             {0.75f, 1}, {0.99f, 1}, {1, 3},        {2, 3}};
    for (const auto& [t, expected] : cases)
        EXPECT_EQ(vectorOf(keyed, 0, t).x, expected) << "t " << t;
    // A quarter of the way from red to blue leaves 0.75 of the one and 0.25 of the other.
    EXPECT_TRUE(
        near(vectorOf("ccurve(t, 0, [1, 0, 0], 1, 1, [0, 0, 1], 1)", 0, 0.25f), {0.75f, 0, 0.25f}));
    // Here the keys are plain pairs of position and value, with no interpolation code.
    EXPECT_NEAR(vectorOf("linearcurve(t, 0, 0, 1, 2)", 0, 0.25f).x, 0.5f, 1e-7f);
    EXPECT_NEAR(vectorOf("curve(t, 0, 0, 1, 2)", 0, 0.5f).x, 1.0f, 1e-6f);
}

// A map whose value names the channel asked for.
class ChannelMap final : public ExpressionMap {
public:
    // Adding the root's u of 0.25 to the channel number shows in one value which channel was
    // requested and that the lookup used the root.
    float value(const StrandRoot& root, int channel) const override {
        return static_cast<float>(channel) + root.u;
    }
};

TEST(CallVectorBuiltin, MapsReadAtTheRootAndGiveZeroWhenUnresolved) {
    const StrandRoot root{0, 0.25f, 0.5f};
    // A map name that cannot be resolved still compiles; it reads as 0.
    EXPECT_EQ(vectorOf("map(\"density\")", 0, 0, nullptr, &root).x, 0.0f) << "no resolver";
    EXPECT_EQ(vectorOf("cmap(\"density\")", 0, 0, nullptr, &root), (Vec3f{}));

    ExpressionEnvironment environment;
    environment.resolveMap = [](const std::string&) {
        return std::make_shared<const ChannelMap>();
    };
    // Without a channel argument the map is asked for channel 4, so the result is 4 + 0.25; "g"
    // asks for channel 1, and cmap asks for 0, 1 and 2.
    EXPECT_EQ(vectorOf("map(\"density\")", 0, 0, &environment, &root).x, 4.25f) << "luminance";
    EXPECT_EQ(vectorOf("map(\"density\", \"g\")", 0, 0, &environment, &root).x, 1.25f);
    EXPECT_EQ(vectorOf("cmap(\"density\")", 0, 0, &environment, &root),
              (Vec3f{0.25f, 1.25f, 2.25f}));
    // Maps are looked up at the strand's root, so without one there is nowhere to read and the
    // result is 0.
    EXPECT_EQ(vectorOf("map(\"density\")", 0, 0, &environment, nullptr).x, 0.0f) << "no root";
}

TEST(CallVectorBuiltin, UnknownIdsAndSlotsPastTheTablesGiveZero) {
    // The array serves as both input and output: the result overwrites the arguments from the
    // front, and the return value is the number of components written.
    float args[3] = {1, 2, 3};
    const ExpressionInputs inputs;
    const ExpressionTables tables;
    EXPECT_EQ(callVectorBuiltin({.op = Opcode::Call, .arg = 3, .count = 1}, args, inputs, tables),
              1);
    EXPECT_EQ(args[0], 0.0f);
    // Set to a nonzero value again, so that the zero checked below must come from the second call.
    args[0] = 0.5f;
    // The tables are empty, so slot 4 lies past their end. A colour curve still has to write all
    // three components, because code that follows would read them.
    EXPECT_EQ(callVectorBuiltin({.op = Opcode::Call,
                                 .arg = static_cast<std::uint8_t>(BuiltinColorCurve),
                                 .count = 1,
                                 .width = 3,
                                 .slot = 4},
                                args, inputs, tables),
              3);
    EXPECT_EQ((Vec3f{args[0], args[1], args[2]}), (Vec3f{}));
}

} // namespace
} // namespace velloran
