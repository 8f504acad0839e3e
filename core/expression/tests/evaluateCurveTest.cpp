/*
 * Checks curve evaluation against values worked out by hand: one segment for each listed
 * interpolation kind, then the ends, coinciding keys and odd inputs. Keys made by the helper hold
 * the same number in x, y and z, so reading x is enough.
 */
#include "expression/evaluateCurve.h"

#include "expressionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

using exprtest::near;

CurveKey key(float position, float value, std::int32_t interpolation, float tangent = 0.0f) {
    return {position, {value, value, value}, interpolation, {tangent, tangent, tangent}};
}

TEST(EvaluateCurve, EachInterpolationDrawsItsSegment) {
    struct Case {
        std::int32_t interpolation;
        float tangents[2];
        float atQuarter;
    };
    // From value 1 at 0 to value 3 at 2, asked at t = 0.5 (s = 0.25).
    const Case cases[] = {
        {CurveNone, {0, 0}, 1.0f},
        {CurveLinear, {0, 0}, 1.5f},
        {CurveSmooth, {0, 0}, 1.0f + 2.0f * 0.15625f},
        {CurveSpline, {0, 0}, 1.0f + 2.0f * 0.15625f},
        // Hermite: A + (B - A)(3s^2 - 2s^3) + W TA (s^3 - 2s^2 + s) + W TB (s^3 - s^2).
        {CurveMonotoneSpline,
         {1, 2},
         1.0f + 2.0f * 0.15625f + 2.0f * 1.0f * 0.140625f + 2.0f * 2.0f * -0.046875f},
    };
    for (const Case& c : cases) {
        // The kind under test sits on the first key, and the second is linear throughout: a
        // segment takes its kind from the key it starts at, but uses the tangents of both.
        const std::vector<CurveKey> keys = {key(0, 1, c.interpolation, c.tangents[0]),
                                            key(2, 3, CurveLinear, c.tangents[1])};
        // Smooth at s = 0.25: 3 * 0.0625 - 2 * 0.015625 = 0.15625, so 1.3125. The tangents 1 and 2
        // add 0.28125 - 0.1875 to that, giving 1.40625.
        EXPECT_NEAR(evaluateCurve(keys, 0.5f).x, c.atQuarter, 1e-6f)
            << "interpolation " << c.interpolation;
    }
}

TEST(EvaluateCurve, EndsKeysAndDegenerateSegments) {
    // Two keys share position 1, so the curve jumps there from 5 to 7.
    const std::vector<CurveKey> keys = {key(0, 1, CurveLinear), key(1, 5, CurveNone),
                                        key(1, 7, CurveLinear), key(2, 9, CurveLinear)};
    EXPECT_EQ(evaluateCurve({}, 0.5f), (Vec3f{}));
    EXPECT_EQ(evaluateCurve(keys, -3.0f).x, 1.0f);
    EXPECT_EQ(evaluateCurve(keys, std::nanf("")).x, 1.0f);
    EXPECT_EQ(evaluateCurve(keys, 2.0f).x, 9.0f);
    EXPECT_EQ(evaluateCurve(keys, 5.0f).x, 9.0f);
    // At a key's position the segment starting there is taken.
    EXPECT_EQ(evaluateCurve(keys, 1.0f).x, 7.0f);
    EXPECT_EQ(evaluateCurve(keys, 1.5f).x, 8.0f);
    const std::vector<CurveKey> colour = {{0, {0, 1, 2}, CurveLinear, {}},
                                          {1, {2, 3, 4}, CurveLinear, {}}};
    EXPECT_TRUE(near(evaluateCurve(colour, 0.5f), {1, 2, 3}));
}

} // namespace
} // namespace velloran
