/*
 * Covers the arithmetic that picks how many segments or points a resampled strand gets.
 * segmentLimits yields a range, and curvatureSegments and lengthSegments turn a strand's bending
 * or length into a count inside it. referenceLength supplies the length that lengthSegments
 * measures against. The tables give most room to limits, bad numbers and rounding.
 */
#include "operators/resampleCounts.h"

#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

namespace velloran {
namespace {

// Only the point counts matter to the limits; the points stand one unit apart along y and the
// strand's index serves as its id.
StrandSet strandsOfPointCounts(const std::vector<std::size_t>& counts) {
    StrandSet set;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::vector<Vec3f> points(counts[i]);
        for (std::size_t k = 0; k < counts[i]; ++k)
            points[k] = {0, static_cast<float>(k), 0};
        set.addStrand(i, points, {}, StrandRoot{});
    }
    return set;
}

// A segments value of 0 takes the maximum from the longest strand: 30 points make 29 segments.
// With the preview values, 0.2 drops that strand while 0.7 keeps the 9-point one, giving 8. The
// minimum is held between 1 and the maximum, so 3 against a maximum of 2 becomes 2.
TEST(segmentLimits, FollowSegmentsOrTheLongestCountedStrand) {
    const StrandSet set = strandsOfPointCounts({4, 9, 30});
    const float preview[] = {1.0f, 0.7f, 0.2f};
    struct Case {
        const char* what;
        const float* preview;
        long long segments;
        long long minSegments;
        int minSeg;
        int maxSeg;
    };
    const Case cases[] = {
        {"segments given", nullptr, 10, 3, 3, 10},
        {"from the longest strand", nullptr, 0, 3, 3, 29},
        {"the preview-off strand does not count", preview, 0, 3, 3, 8},
        {"minSegments above maxSeg", nullptr, 2, 3, 2, 2},
        {"minSegments 0", nullptr, 5, 0, 1, 5},
    };
    for (const Case& c : cases) {
        const SegmentLimits limits = segmentLimits(set, c.preview, c.segments, c.minSegments);
        EXPECT_EQ(limits.minSeg, c.minSeg) << c.what;
        EXPECT_EQ(limits.maxSeg, c.maxSeg) << c.what;
    }
    // The derived maximum stops at 1024 although 2000 points have 1999 segments, and a set without
    // strands still gets 1.
    EXPECT_EQ(segmentLimits(strandsOfPointCounts({2000}), nullptr, 0, 1).maxSeg, 1024);
    EXPECT_EQ(segmentLimits(StrandSet(), nullptr, 0, 1).maxSeg, 1);
}

// The turning is divided by the 15 degree limit and rounded up: 80 / 15 is 5.33, so 6 segments. No
// turning, or NaN, falls to the minimum, and infinity goes to the maximum.
TEST(curvatureSegments, OnePerMaxAngleHeldToTheLimits) {
    const float degree = std::numbers::pi_v<float> / 180.0f;
    const SegmentLimits limits{3, 16};
    struct Case {
        float turning;
        int expected;
    };
    const Case cases[] = {{80 * degree, 6},
                          {0, 3},
                          {1000 * degree, 16},
                          {std::numeric_limits<float>::quiet_NaN(), 3},
                          {std::numeric_limits<float>::infinity(), 16}};
    for (const Case& c : cases)
        EXPECT_EQ(curvatureSegments(c.turning, 15 * degree, limits), c.expected) << c.turning;
}

TEST(curvaturePointCount, CountsTheStrandsTotalTurning) {
    // Turns 40 and 40 degrees: 80 in all.
    const float a = 40.0f * std::numbers::pi_v<float> / 180.0f;
    const Vec3f p[] = {{0, 0, 0},
                       {1, 0, 0},
                       {1 + std::cos(a), std::sin(a), 0},
                       {1 + std::cos(a) + std::cos(2 * a), std::sin(a) + std::sin(2 * a), 0}};
    EXPECT_NEAR(totalTurning(p, 4), 2 * a, 1e-5f);
    const float maxAngle = 15.0f * 0.0174532924f;
    // A point count is one more than the segments: 80 degrees need 6 segments, so 7 points. With
    // two points there is no bend, which leaves the minimum of 3 segments, so 4 points.
    EXPECT_EQ(curvaturePointCount(p, 4, maxAngle, SegmentLimits{3, 16}), 7u);
    EXPECT_EQ(curvaturePointCount(p, 2, maxAngle, SegmentLimits{3, 16}), 4u);
}

TEST(referenceLength, SnapsTheNinetyFifthPercentileToTheDecadeGrid) {
    struct Case {
        const char* what;
        std::vector<float> lengths;
        double groomScale;
        float expected;
    };
    // The grid has 230 steps per factor of ten. For lengths 1, 2 and 4 the percentile picks 4;
    // log10(4) * 230 is 138.47, which lands on step 138, or 3.98107.
    const float snapped4 = static_cast<float>(std::pow(10.0, 138.0 / 230.0));
    const Case cases[] = {
        {"lengths 1, 2, 4", {2, 4, 1}, 1.0, snapped4},
        {"none", {}, 1.0, 1.0f},
        {"at least 1e-9", {0, 0}, 1.0, static_cast<float>(std::pow(10.0, -9.0))},
        {"scaled groom keeps its grid", {4, 8, 2}, 2.0, snapped4 * 2.0f},
        {"a bad scale snaps as 1", {2, 4, 1}, -1.0, snapped4},
    };
    // The tolerance is relative, since the expected values go down to 1e-9. In the scaled case 8
    // is divided by the scale 2, snapped as 4 and multiplied back, so the same groom in other
    // units keeps its counts.
    for (const Case& c : cases)
        EXPECT_NEAR(referenceLength(c.lengths, c.groomScale), c.expected, c.expected * 1e-6f)
            << c.what;
    EXPECT_NEAR(snapped4, 3.98107f, 1e-5f);
}

TEST(lengthSegments, InProportionToTheReference) {
    // The reference length gets the maximum of 10 segments and others their share: length 2 gives
    // 10 * 2 / 3.98 = 5.02, so 5, while 100 is cut to 10.
    const float reference = static_cast<float>(std::pow(10.0, 138.0 / 230.0));
    const SegmentLimits limits{3, 10};
    struct Case {
        float length;
        int expected;
    };
    // A share beyond int (or NaN) ends at minSeg, as the lowest int would.
    const Case cases[] = {
        {1, 3},    {2, 5}, {4, 10}, {100, 10}, {std::numeric_limits<float>::quiet_NaN(), 3},
        {1e30f, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(lengthSegments(c.length, reference, limits), c.expected) << c.length;
}

} // namespace
} // namespace velloran
