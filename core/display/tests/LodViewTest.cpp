/*
 * Checks how a view's near and far levels become a pixel scale and two depths, and how these bound
 * the scale at a distance d. Each view goes through ViewScale::of, and the view's own maxScale and
 * minScale must agree with that result. Views that lack a level and exact equality are covered as
 * well.
 */
#include "display/LodView.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace velloran {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(LodView, DepthsAndScalesOfTheLevels) {
    // Near level 8: 2 pixels per unit at depth 5 of a focal length of 10; far level 0: depth 10.
    const LodView view{8, 0, 10.0f, false};
    const ViewScale scale = ViewScale::of(view);
    EXPECT_FALSE(scale.orthographic);
    EXPECT_FLOAT_EQ(scale.pixelScale, 2.0f);
    EXPECT_FLOAT_EQ(scale.nearDepth, 5.0f);
    EXPECT_FLOAT_EQ(scale.farDepth, 10.0f);
    struct Case {
        float d, most, fewest;
    };
    // The bounds are 10 / (5 - d) and 10 / (10 + d), with d first raised to 0: d = 4 gives 10 / 1
    // = 10 and 10 / 14. From d = 5 on the first divisor would be 0 or less, so the bound is
    // infinite.
    const Case cases[] = {
        {0.0f, 2.0f, 1.0f},          {-3.0f, 2.0f, 1.0f}, // negative distances count as 0
        {1.0f, 2.5f, 10.0f / 11.0f}, {4.0f, 10.0f, 10.0f / 14.0f},
        {5.0f, inf, 10.0f / 15.0f}, // reaches the eye's plane
        {7.0f, inf, 10.0f / 17.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(scale.maxScale(c.d), c.most) << c.d;
        EXPECT_FLOAT_EQ(scale.minScale(c.d), c.fewest) << c.d;
        EXPECT_EQ(view.maxScale(c.d), scale.maxScale(c.d)) << c.d;
        EXPECT_EQ(view.minScale(c.d), scale.minScale(c.d)) << c.d;
    }
    // A distance that is not a number gets the widest bound rather than passing NaN on.
    EXPECT_EQ(scale.maxScale(std::numeric_limits<float>::quiet_NaN()), inf);
}

TEST(LodView, OrthographicAndMissingLevels) {
    const ViewScale orthographic = ViewScale::of({8, 8, 2.0f, true});
    EXPECT_TRUE(orthographic.orthographic);
    for (const float d : {0.0f, 3.0f, 100.0f}) {
        EXPECT_FLOAT_EQ(orthographic.maxScale(d), 2.0f);
        EXPECT_FLOAT_EQ(orthographic.minScale(d), 2.0f);
    }
    // No near level: an infinite pixel scale, taken as orthographic.
    const LodView none{INT_MIN, 8, 10.0f, false};
    EXPECT_TRUE(ViewScale::of(none).orthographic);
    EXPECT_EQ(none.maxScale(0.0f), inf);
    EXPECT_EQ(none.minScale(0.0f), inf);
    // No far level: the far depth is the near one.
    const ViewScale nearOnly = ViewScale::of({8, INT_MIN, 10.0f, false});
    EXPECT_FLOAT_EQ(nearOnly.farDepth, 5.0f);
    EXPECT_FLOAT_EQ(LodView({8, INT_MIN, 10.0f, false}).minScale(1.0f), 10.0f / 6.0f);
}

TEST(LodView, EqualOnlyWhenEveryMemberIs) {
    const LodView view{8, 2, 10.0f, false};
    EXPECT_EQ(view, (LodView{8, 2, 10.0f, false}));
    EXPECT_NE(view, (LodView{9, 2, 10.0f, false}));
    EXPECT_NE(view, (LodView{8, 3, 10.0f, false}));
    // 10.000001f is the next float above 10, so equality has no tolerance.
    EXPECT_NE(view, (LodView{8, 2, 10.000001f, false}));
    EXPECT_NE(view, (LodView{8, 2, 10.0f, true}));
    EXPECT_EQ(LodView{}, (LodView{INT_MIN, INT_MIN, 0.0f, false}));
}

} // namespace
} // namespace velloran
