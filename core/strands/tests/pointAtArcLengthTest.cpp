/*
 * Checks pointAtArcLength, which walks a polyline by travelled distance and reports a position, a
 * unit tangent, the index of the segment's end point and the fraction along that segment. One test
 * runs a table of distances over a strand with a repeated point; the other covers strands where no
 * direction or length can be found at the start.
 */
#include "strands/pointAtArcLength.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velloran {
namespace {

TEST(pointAtArcLength, WalksTheSegmentsAndClampsToTheEnds) {
    // Segments of length 1, 0, 2 and 1.
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 1, 1}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Distance 2 uses up segment 1 (length 1), skips the empty segment 2 and goes 1 into segment 3
    // (length 2), so the fraction is 0.5. Distance 1 stays at the end of segment 1, and NaN counts
    // as the start.
    const struct {
        float distance;
        Vec3f position;
        Vec3f tangent;
        std::size_t segment;
        float fraction;
    } cases[] = {
        {-1.0f, {0, 0, 0}, {0, 1, 0}, 1, 0.0f},   {nan, {0, 0, 0}, {0, 1, 0}, 1, 0.0f},
        {0.5f, {0, 0.5f, 0}, {0, 1, 0}, 1, 0.5f}, {1.0f, {0, 1, 0}, {0, 1, 0}, 1, 1.0f},
        {2.0f, {1, 1, 0}, {1, 0, 0}, 3, 0.5f},    {3.5f, {2, 1, 0.5f}, {0, 0, 1}, 4, 0.5f},
        {9.0f, {2, 1, 1}, {0, 0, 1}, 4, 1.0f},
    };
    for (const auto& c : cases) {
        const ArcLengthPoint p = pointAtArcLength(points.data(), points.size(), c.distance);
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(p.position, c.position);
        EXPECT_EQ(p.tangent, c.tangent);
        EXPECT_EQ(p.segment, c.segment);
        EXPECT_EQ(p.fraction, c.fraction);
    }
}

TEST(pointAtArcLength, DegenerateStrandsGiveThePointAndTheUpTangent) {
    const Vec3f one{3, 4, 5};
    const ArcLengthPoint single = pointAtArcLength(&one, 1, 2.0f);
    EXPECT_EQ(single.position, one);
    EXPECT_EQ(single.tangent, (Vec3f{0, 1, 0}));
    EXPECT_EQ(single.segment, 0u);
    // The first segment has no length, so distance 0 stops there and takes the up tangent instead
    // of dividing by zero.
    const std::vector<Vec3f> same{{1, 1, 1}, {1, 1, 1}, {1, 2, 1}};
    const ArcLengthPoint start = pointAtArcLength(same.data(), same.size(), 0.0f);
    EXPECT_EQ(start.segment, 1u);
    EXPECT_EQ(start.fraction, 0.0f);
    EXPECT_EQ(start.tangent, (Vec3f{0, 1, 0}));
    const std::vector<Vec3f> flat{{1, 1, 1}, {1, 1, 1}};
    const ArcLengthPoint zero = pointAtArcLength(flat.data(), flat.size(), 1.0f);
    EXPECT_EQ(zero.position, (Vec3f{1, 1, 1}));
    EXPECT_EQ(zero.fraction, 0.0f);
    EXPECT_EQ(zero.tangent, (Vec3f{0, 1, 0}));
}

} // namespace
} // namespace velloran
