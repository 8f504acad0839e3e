#include "reference/rasterizeMaskStrokes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace velloran {
namespace {

int setCount(const std::vector<uint8_t>& mask) {
    return std::accumulate(mask.begin(), mask.end(), 0);
}

TEST(rasterizeMaskStrokes, OnePointDrawsADiscOfTheScaledRadius) {
    struct Case {
        float radius, scale;
        int expected; // pixel centres within max(0.75, scale x radius) of (10, 10) x scale
    };
    // Radius 0.1 x 2 = 0.2 is raised to 0.75: the 4 centres at distance sqrt(0.5) of (20, 20).
    // Radius 1 x 2 = 2: the centres within 2 of (20, 20), 12 of them.
    for (const Case c : {Case{0.1f, 2.0f, 4}, Case{1.0f, 2.0f, 12}}) {
        const MaskStroke stroke{{{10.0f, 10.0f}}, c.radius, true};
        const auto mask = rasterizeMaskStrokes({stroke}, c.scale, 40, 40, true);
        ASSERT_EQ(mask.size(), 40u * 40u);
        EXPECT_EQ(setCount(mask), c.expected) << c.radius;
        EXPECT_EQ(mask[19 * 40 + 19], 1);
    }
}

TEST(rasterizeMaskStrokes, OnlyStrokesOfTheKindWithPointsDraw) {
    const MaskStroke hair{{{5.0f, 5.0f}, {15.0f, 5.0f}}, 1.0f, true};
    const MaskStroke backdrop{{{5.0f, 5.0f}}, 1.0f, false};
    const MaskStroke empty{{}, 3.0f, true};
    EXPECT_TRUE(rasterizeMaskStrokes({empty, backdrop}, 1.0f, 20, 20, true).empty());
    const auto mask = rasterizeMaskStrokes({hair, backdrop}, 1.0f, 20, 20, true);
    EXPECT_EQ(mask[4 * 20 + 10], 1); // on the segment between the points
    EXPECT_EQ(mask[8 * 20 + 10], 0);
}

} // namespace
} // namespace velloran
