/*
 * Checks Ramp against values worked out by hand: evaluation in linear and smooth mode, the slopes
 * behind the smooth mode, key sorting and repetition. A small helper builds the ramps from literal
 * key lists. Where a position occurs twice, the order of the two keys carries meaning, which ties
 * the evaluation cases to the sorting test.
 */
#include "strands/Ramp.h"

#include <gtest/gtest.h>

#include <limits>

namespace velloran {
namespace {

// Keeps the keys in the order given; the sorting test relies on that.
Ramp ramp(std::vector<RampKey> keys, bool linear) {
    Ramp r;
    r.keys = std::move(keys);
    r.linear = linear;
    return r;
}

TEST(Ramp, EvaluatesKeysInBothModes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<RampKey> peak{{0, 0}, {1, 1}, {2, 0}};
    const std::vector<RampKey> step{{0, 0}, {0.5f, 1}, {0.5f, 2}, {1, 3}};
    struct Case {
        const char* name;
        Ramp ramp;
        float x;
        float expected;
    };
    // For the smooth peak at 0.5 the first slope is 1 and the slope at the top is 0, so the result
    // is 0.5 + 0.125 * 1 = 0.625. In the step ramp the later key at 0.5 wins, giving 2, and 0.75
    // is halfway from 2 to 3.
    const Case cases[] = {
        {"empty", Ramp{}, 0.3f, 1.0f},
        {"one key left", Ramp(0.7f), -5.0f, 0.7f},
        {"one key right", Ramp(0.7f), 9.0f, 0.7f},
        {"NaN gives the first value", ramp(peak, false), nan, 0.0f},
        {"left of the keys", ramp({{0.2f, 4}, {1, 5}}, true), 0.0f, 4.0f},
        {"right of the keys", ramp({{0.2f, 4}, {1, 5}}, false), 3.0f, 5.0f},
        {"linear peak", ramp(peak, true), 0.5f, 0.5f},
        {"smooth peak", ramp(peak, false), 0.5f, 0.625f},
        {"smooth at a key", ramp(peak, false), 1.0f, 1.0f},
        {"linear at a key", ramp(peak, true), 1.0f, 1.0f},
        {"step, left part", ramp(step, true), 0.25f, 0.5f},
        {"step, at the position", ramp(step, true), 0.5f, 2.0f},
        {"step, right part", ramp(step, true), 0.75f, 2.5f},
        {"smooth step at the position", ramp(step, false), 0.5f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.ramp.evaluate(c.x), c.expected) << c.name;
    EXPECT_FALSE(Ramp(0.7f).linear);
}

TEST(Ramp, SlopesKeepMonotoneKeysMonotone) {
    const Ramp r = ramp({{0, 0}, {1, 1}, {3, 2}}, false);
    // The neighbouring segments rise by 1 per unit over width 1 and by 0.5 over width 2. Their
    // weighted harmonic mean is (5 + 4) / (5 / 1 + 4 / 0.5) = 9/13. The end keys take the rise of
    // their one segment.
    EXPECT_FLOAT_EQ(r.slope(1), 9.0f / 13.0f);
    EXPECT_FLOAT_EQ(r.slope(0), 1.0f);
    EXPECT_FLOAT_EQ(r.slope(2), 0.5f);
    // Rise and fall meet at this key, so its slope is 0 and the curve does not overshoot the peak.
    EXPECT_EQ(ramp({{0, 0}, {1, 1}, {2, 0}}, false).slope(1), 0.0f);
    EXPECT_EQ(Ramp(1.0f).slope(0), 0.0f);

    // The rises differ widely, 0.5, 8 and about 0.14 per unit, which is where an unrestrained
    // cubic would overshoot or dip.
    const Ramp rising = ramp({{0, 0}, {0.2f, 0.1f}, {0.3f, 0.9f}, {1, 1}}, false);
    float previous = rising.evaluate(0.0f);
    for (int i = 1; i <= 1000; ++i) {
        const float v = rising.evaluate(static_cast<float>(i) / 1000.0f);
        ASSERT_GE(v, previous) << i;
        ASSERT_LE(v, 1.0f) << i;
        previous = v;
    }
}

TEST(Ramp, SortKeysIsStable) {
    // The keys at 0.5 must stay in the order 1, 2. Swapping them would turn the jump around, since
    // evaluation at that position takes the later key.
    Ramp r = ramp({{0.5f, 1}, {0, 0}, {0.5f, 2}}, false);
    r.sortKeys();
    EXPECT_EQ(r.keys, (std::vector<RampKey>{{0, 0}, {0.5f, 1}, {0.5f, 2}}));
}

TEST(Ramp, EvaluateRepeatHoldsTheEnds) {
    // This ramp returns its own position, so the expected numbers show directly where x was
    // mapped.
    const Ramp r = ramp({{0, 0}, {1, 1}}, true);
    struct Case {
        float x;
        int32_t repeats;
        float scale;
        float offset;
        float expected;
    };
    // 0.75 * 2 = 1.5 wraps to 0.5, but x outside 0..1 holds the end value instead of wrapping: 1.2
    // gives 1. Repeats of 0 or -4 act like 1. With scale and offset, 0.25 * 2 + 0.25 = 0.75.
    const Case cases[] = {
        {0.3f, 0, 1, 0, 0.3f},       {0.3f, 1, 1, 0, 0.3f},  {0.3f, 2, 1, 0, 0.6f},
        {0.75f, 2, 1, 0, 0.5f},      {-0.1f, 2, 1, 0, 0.0f}, {1.2f, 3, 1, 0, 1.0f},
        {0.25f, 1, 2, 0.25f, 0.75f}, {0.5f, -4, 1, 0, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(r.evaluateRepeat(c.x, c.repeats, c.scale, c.offset), c.expected)
            << "x " << c.x << " repeats " << c.repeats;
}

TEST(Ramp, LinearRampIsTwoSmoothKeys) {
    const Ramp r = linearRamp(0.25f, 2.0f);
    EXPECT_EQ(r.keys, (std::vector<RampKey>{{0, 0.25f}, {1, 2.0f}}));
    // Despite the function's name the linear flag stays off, so evaluation takes the smooth
    // branch.
    EXPECT_FALSE(r.linear);
}

} // namespace
} // namespace velloran
