/*
 * Checks how curve calls turn their arguments into tables of keys. The keys must be constants:
 * they move out of the instruction list into the program's curves (keys of three with an
 * interpolation) or ramps (pairs of position and value), and only the lookup argument and one Call
 * stay in the code. Later tests cover sorting, the error texts, the tangents computed by
 * prepareCurveKeys and the limit on the number of curves.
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

// Takes the floats two at a time, so {0, 0, 1, 1} makes two keys; a last float without a partner
// is dropped.
std::vector<RampKey> pairs(std::vector<float> floats) {
    std::vector<RampKey> keys;
    for (std::size_t k = 0; k + 1 < floats.size(); k += 2)
        keys.push_back({floats[k], floats[k + 1]});
    return keys;
}

TEST(ExpressionParserCurves, KeyedAndPairFormsOfCurve) {
    // Six numbers after t read as two keys of three, (0, 0, 1) and (1, 1, 1), because both third
    // numbers are valid interpolations.
    const Compiled keyed = compileText("curve(t, 0, 0, 1, 1, 1, 1)");
    ASSERT_EQ(keyed.program.curves.size(), 1u);
    ASSERT_EQ(keyed.program.curves[0].size(), 2u);
    EXPECT_EQ(keyed.program.curves[0][1].position, 1);
    EXPECT_EQ(keyed.program.curves[0][1].value, (Vec3f{1, 1, 1}));
    EXPECT_EQ(keyed.program.curves[0][0].interpolation, CurveLinear);
    EXPECT_EQ(keyed.program.code,
              (std::vector<Instruction>{variable(18), op(Opcode::Call, 104, 1, 1)}));
    EXPECT_TRUE(keyed.program.ramps.empty());

    // Numbers that do not make valid keys of three are read as pairs. Four or two do not divide by
    // three. Six do, but 7 is no interpolation, and neither is 1.5, so these become three pairs
    // each. The last case also shows sorting: the key at 1.5 is written second and stored last.
    // Keys at one position, (1, 1) and (1, 7), stay in written order.
    const struct {
        const char* text;
        std::vector<RampKey> keys;
    } pairForms[] = {
        {"curve(t, 0, 0, 1, 1)", pairs({0, 0, 1, 1})},
        {"curve(t, 0, 0, 1, 1, 1, 7)", pairs({0, 0, 1, 1, 1, 7})},
        {"curve(t, 0, 0)", pairs({0, 0})},
        {"curve(t, 0, 0, 1.5, 1, 1, 1)", pairs({0, 0, 1, 1, 1.5f, 1})},
    };
    for (const auto& c : pairForms) {
        const Compiled compiled = compileText(c.text);
        ASSERT_EQ(compiled.program.ramps.size(), 1u) << c.text;
        EXPECT_EQ(compiled.program.ramps[0].keys, c.keys) << c.text;
        EXPECT_FALSE(compiled.program.ramps[0].linear);
        EXPECT_EQ(compiled.program.code.back(), op(Opcode::Call, 106, 1, 1)) << c.text;
        EXPECT_TRUE(compiled.program.curves.empty());
    }

    // The pairs are written in falling order and stored rising, as for curve.
    const Compiled linear = compileText("linearcurve(t, 1, 1, 0, 0)");
    ASSERT_EQ(linear.program.ramps.size(), 1u);
    EXPECT_TRUE(linear.program.ramps[0].linear);
    EXPECT_EQ(linear.program.ramps[0].keys, pairs({0, 0, 1, 1}));
    EXPECT_EQ(linear.program.code.back(), op(Opcode::Call, 107, 1, 1));
}

TEST(ExpressionParserCurves, KeysAreSortedFoldedAndTheirCodeErased) {
    // The key at position 1 is written first, so its value 5 must move along with it to the second
    // place.
    const Compiled sorted = compileText("curve(t, 1, 5, 1, 0, 3, 1)");
    ASSERT_EQ(sorted.program.curves[0].size(), 2u);
    EXPECT_EQ(sorted.program.curves[0][0].position, 0);
    EXPECT_EQ(sorted.program.curves[0][0].value.x, 3);
    EXPECT_EQ(sorted.program.curves[0][1].value.x, 5);

    const std::vector<ExpressionVariable> variables = {{"top", 2}};
    // With -> the u becomes the first argument, leaving the keys (0, 1 - 1, 2) and (top * 2, pi,
    // 1). They fold to (0, 0, 2) and (4, 3.1415927, 1), and none of their arithmetic remains in
    // the code.
    const Compiled folded = compileText("u->curve(0, 1 - 1, 2, top * 2, pi, 1)", variables);
    EXPECT_EQ(folded.program.code,
              (std::vector<Instruction>{variable(0), op(Opcode::Call, 104, 1, 1)}));
    EXPECT_EQ(folded.program.curves[0][0].interpolation, CurveSmooth);
    EXPECT_EQ(folded.program.curves[0][1].position, 4);
    EXPECT_EQ(folded.program.curves[0][1].value, (Vec3f{3.1415927f, 3.1415927f, 3.1415927f}));

    // A key's value may be a color or a number, and a number fills all three components: 0.5
    // becomes (0.5, 0.5, 0.5).
    const Compiled colour = compileText("ccurve(t, 0, [1, 0, 0], 2, 1, 0.5, 2)");
    EXPECT_EQ(colour.type, detail::ValueType::Vector);
    ASSERT_EQ(colour.program.curves[0].size(), 2u);
    EXPECT_EQ(colour.program.curves[0][0].value, (Vec3f{1, 0, 0}));
    EXPECT_EQ(colour.program.curves[0][1].value, (Vec3f{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(colour.program.code.back(), op(Opcode::Call, 105, 1, 3));
}

// ccurve has no pair form to fall back on, so an interpolation of 5 is an error there, while curve
// would read the same six numbers as pairs. Five numbers fit neither form of curve.
TEST(ExpressionParserCurves, ErrorsOfCurveCalls) {
    const std::string seExpr =
        "curve takes (t, position, value, interpolation, ...) as SeExpr: keys of three, the "
        "interpolation 0 (none), 1 (linear), 2 (smooth), 3 (spline) or 4 (monotone spline)";
    const std::string fixed =
        "'s keys are numbers (or the node's own variables), fixed when the expression compiles";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"curve(t)", seExpr},
        {"curve(t, 0, 0, 1, 1, 1)", seExpr},
        {"curve(t, 0, u, 1, 1, 1, 1)", "curve" + fixed},
        {"curve(t, 0, 0, 1, 1, rand(1), 1)", "curve" + fixed},
        {"curve(P, 0, 0, 1, 1, 1, 1)", "curve's first argument (where on the curve) is a number"},
        {"ccurve(t, [0, 0, 0], 1, 2)", "ccurve's keys are numbers (a value may be a color)"},
        {"ccurve(t, 0, 1, 2, 1)",
         "ccurve takes (t, position, value, interpolation, ...): keys of three, the "
         "interpolation 0 (none), 1 (linear), 2 (smooth), 3 (spline) or 4 (monotone spline)"},
        {"ccurve(t, 0, 0, 5, 1, 1, 1)",
         "ccurve's interpolations are 0 (none), 1 (linear), 2 (smooth), 3 (spline) or 4 "
         "(monotone spline)"},
        {"ccurve(t, 0, u, 1)", "ccurve" + fixed},
        {"linearcurve(t, 0, 0, 1)",
         "linearcurve takes t and pairs of position and value: (t, p0, v0, p1, v1, ...)"},
        {"linearcurve(t, 0, P, 1, 1)", "linearcurve's arguments are numbers"},
        {"linearcurve(t)", "linearcurve takes 3 to 64 argument(s), got 1"},
    };
    // These checks run once the whole call is parsed, so the expected column is always one past
    // the end of the text.
    for (const auto& c : cases)
        EXPECT_EQ(compileError(c.text),
                  errorAt(c.text, c.message, static_cast<int>(c.text.size()) + 1))
            << c.text;
}

// A key whose tangent (9) prepareCurveKeys must replace.
CurveKey unpreparedKey(float position, float value, int interpolation) {
    CurveKey k;
    k.position = position;
    k.value = {value, value, value};
    k.interpolation = interpolation;
    k.tangent = {9, 9, 9};
    return k;
}

// An inner key's tangent is the slope between its neighbours, and the end keys get 0: for values
// 0, 1, 2 at positions 0, 1, 2 the middle is (2 - 0) / 2 = 1. Interpolation 4 limits it to three
// times the slope of the segment: values 0, 0.1, 10 would give 5, but the first segment's slope of
// 0.1 allows 0.3. A key's interpolation governs the segment after it, so with 4 on the first key
// alone the flat second segment leaves 0.5 in place.
TEST(ExpressionParserCurves, TangentsFromNeighboursLimitedOnMonotoneSegments) {
    const struct {
        std::vector<CurveKey> keys;
        std::vector<float> tangents;
    } cases[] = {
        {{unpreparedKey(0, 0, 2), unpreparedKey(1, 1, 2), unpreparedKey(2, 0, 2)}, {0, 0, 0}},
        {{unpreparedKey(0, 0, 2), unpreparedKey(1, 1, 2), unpreparedKey(2, 2, 2)}, {0, 1, 0}},
        {{unpreparedKey(0, 0, 4), unpreparedKey(1, 1, 4), unpreparedKey(2, 1, 2)}, {0, 0, 0}},
        {{unpreparedKey(0, 0, 4), unpreparedKey(1, 1, 2), unpreparedKey(2, 1, 2)}, {0, 0.5f, 0}},
        {{unpreparedKey(2, 2, 2), unpreparedKey(0, 0, 2), unpreparedKey(1, 1, 2)}, {0, 1, 0}},
        {{unpreparedKey(0, 0, 3), unpreparedKey(0, 5, 3), unpreparedKey(1, 1, 3)}, {0, 1, 0}},
        {{unpreparedKey(0, 0, 4), unpreparedKey(1, 0.1f, 4), unpreparedKey(2, 10, 4)},
         {0, 0.3f, 0}},
    };
    // The last three cases include unsorted keys and two at position 0; the latter expects 1 in
    // the middle, which needs equal positions kept in written order, as swapping them would give
    // -4.
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        std::vector<CurveKey> keys = cases[c].keys;
        detail::prepareCurveKeys(keys);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            EXPECT_FLOAT_EQ(keys[k].tangent.x, cases[c].tangents[k])
                << "case " << c << " key " << k;
            // The three components start equal, so they must end equal.
            EXPECT_EQ(keys[k].tangent.x, keys[k].tangent.z);
        }
        for (std::size_t k = 1; k < keys.size(); ++k)
            EXPECT_LE(keys[k - 1].position, keys[k].position);
    }
}

// Unlike maps, equal curves are not shared: each call adds an entry, so 65535 identical calls fill
// the table and one more fails.
TEST(ExpressionParserCurves, CurveTablesHoldAtMost65535Entries) {
    std::string text;
    for (int i = 0; i < 65535; ++i)
        text += "curve(t, 0, 0, 1, 1, 1, 1) + ";
    const Compiled full = compileText(text + "0");
    EXPECT_EQ(full.program.curves.size(), 65535u);
    // The code ends with the last curve's Call, an addition, the push of 0 and another addition,
    // so the Call is fourth from the end; slots count from 0, which makes its slot 65534.
    EXPECT_EQ(full.program.code[full.program.code.size() - 4].slot, 65534);
    const std::string over = text + "curve(t, 0, 0, 1, 1, 1, 1)";
    EXPECT_EQ(compileError(over),
              errorAt(over, "too many curves", static_cast<int>(over.size()) + 1));
}

} // namespace
} // namespace velloran
