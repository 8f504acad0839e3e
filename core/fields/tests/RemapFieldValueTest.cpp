/*
 * Checks how RemapFieldValue takes a number through an input range, a curve and an output range,
 * with clamping and degenerate cases, and how it bounds its result. Constant inputs serve for the
 * mapping itself; AlongField, which varies by point, shows that samples by point reach the input
 * as such.
 */
#include "fields/RemapFieldValue.h"

#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The point index along the strand, the root's u at roots.
class AlongField final : public FieldValue {
public:
    float atRoot(const StrandRoot& root) const override { return root.u; }
    // Differs from the later points of a strand, so a remap that asked by strand instead of by
    // point would be caught.
    float atStrand(const StrandSet&, uint64_t) const override { return 0.0f; }
    float atPoint(const StrandSet&, uint64_t, uint64_t point) const override {
        return static_cast<float>(point);
    }
    bool perPoint() const override { return true; }
    float maxValue() const override { return 2.0f; }
};

// Straight lines between the keys let the expected values be worked out by hand.
Ramp linear(std::vector<RampKey> keys) {
    Ramp ramp;
    ramp.keys = std::move(keys);
    ramp.linear = true;
    return ramp;
}

TEST(RemapFieldValue, MapsTheInputRangeThroughTheCurve) {
    struct Case {
        const char* what;
        float inMin, inMax;
        Ramp curve;
        float input, value;
    };
    // The input becomes a position from 0 to 1, the curve is read there and the result is spread
    // over 10 to 20. Input 1 in 0 to 2 is 0.5, giving 15. In the flipped range 1 to 0, input 0 is
    // the far end, giving 20. Equal ends read the curve at its start, 0.25, giving 12.5 and
    // avoiding a division by zero.
    const Case cases[] = {
        {"identity", 0.0f, 2.0f, linear({{0, 0}, {1, 1}}), 1.0f, 10.0f + 0.5f * 10.0f},
        {"clamped above", 0.0f, 2.0f, linear({{0, 0}, {1, 1}}), 5.0f, 20.0f},
        {"flipped range", 1.0f, 0.0f, linear({{0, 0}, {1, 1}}), 0.0f, 20.0f},
        {"equal ends: the curve at 0", 1.0f, 1.0f, linear({{0, 0.25f}, {1, 1}}), 7.0f, 12.5f},
        {"an empty curve gives outMax", 0.0f, 1.0f, Ramp{}, 0.3f, 20.0f},
    };
    for (const Case& c : cases) {
        const RemapFieldValue field(constantField(c.input), c.inMin, c.inMax, c.curve, 10.0f,
                                    20.0f);
        EXPECT_FLOAT_EQ(field.atRoot({}), c.value) << c.what;
    }
}

TEST(RemapFieldValue, BoundsTheWholeCurveAndStaysPerPoint) {
    const auto input = std::make_shared<const AlongField>();
    // The middle key rises above both end keys, so a maximum taken from the output range alone
    // would be 1 and too low.
    const RemapFieldValue overshoot(input, 0.0f, 1.0f, linear({{0, 0}, {0.5f, 1.2f}, {1, 1}}), 0.0f,
                                    1.0f);
    EXPECT_FLOAT_EQ(overshoot.maxValue(), 1.2f);
    // The input reaches 2 of 4, so no sample exceeds 4, yet the bound is 8: it comes from the
    // curve and output range, not from the input's maximum.
    const RemapFieldValue flat(input, 0.0f, 4.0f, linear({{0, 0}, {1, 1}}), 0.0f, 8.0f);
    EXPECT_EQ(flat.maxValue(), 8.0f);
    EXPECT_TRUE(flat.perPoint());
    const StrandSet strands = testkit::indexedStrands({3});
    // Point 2 is halfway through 0 to 4 and gives 0.5 * 8 = 4; point 1 gives 0.25 * 8 = 2.
    EXPECT_EQ(flat.atPoint(strands, 0, 2), 4.0f);
    EXPECT_EQ(flat.atPoint(strands, 0, 1), 2.0f);
}

} // namespace
} // namespace velloran
