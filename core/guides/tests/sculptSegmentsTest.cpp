/*
 * Checks the building blocks for sculpting a guide segment by segment: keys sampled along its
 * length, each segment's share and length, a frame per segment and the direction that a pair of
 * bends gives. Shares use the same 0 to 1 scale along the guide as the key positions.
 */
#include "guides/sculptSegments.h"

#include "mesh/ScalpMesh.h"
#include "mesh/tests/expectNear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using testkit::expectNear;

TEST(SampleSculptKeys, InterpolatesBetweenKeysAndHoldsPastTheEnds) {
    // Two keys share x = 0.6: from there on the later one counts. At 0.4, halfway between the
    // first two, the values are their means: 2, -1 and 2.
    const std::vector<SculptKey> keys = {
        {0.2f, 1.0f, 0.0f, 1.0f}, {0.6f, 3.0f, -2.0f, 3.0f}, {0.6f, 9.0f, 9.0f, 9.0f}};
    struct Case {
        float x;
        SculptKey want;
    };
    const Case cases[] = {
        {0.0f, keys[0]}, {0.2f, keys[0]}, {0.4f, {0.4f, 2.0f, -1.0f, 2.0f}},
        {0.6f, keys[2]}, {0.9f, keys[2]},
    };
    for (const Case& c : cases) {
        const SculptKey got = sampleSculptKeys(keys, c.x);
        EXPECT_NEAR(got.bendNormal, c.want.bendNormal, 1e-6f) << c.x;
        EXPECT_NEAR(got.bendBinormal, c.want.bendBinormal, 1e-6f) << c.x;
        EXPECT_NEAR(got.lengthScale, c.want.lengthScale, 1e-6f) << c.x;
    }
    // Without keys the result is neutral, with no bend and length scale 1, at the x asked for.
    const SculptKey identity = sampleSculptKeys({}, 0.3f);
    EXPECT_EQ(identity, (SculptKey{0.3f, 0.0f, 0.0f, 1.0f}));
}

TEST(SegmentParameters, GivesMidShareAndLengthPerSegment) {
    std::vector<float> shares;
    std::vector<float> lengths;
    // The lengths 1 and 3 total 4, and the segment middles lie at 0.5 and 2.5, so the shares are
    // 0.125 and 0.625.
    ASSERT_TRUE(segmentParameters({{0, 0, 0}, {0, 1, 0}, {0, 1, 3}}, shares, lengths));
    EXPECT_EQ(lengths, (std::vector<float>{1.0f, 3.0f}));
    EXPECT_EQ(shares, (std::vector<float>{0.125f, 0.625f}));
    EXPECT_FALSE(segmentParameters({{0, 0, 0}}, shares, lengths));
    // A total length of 0 would leave the shares undefined, so it is refused like a single point.
    EXPECT_FALSE(segmentParameters({{1, 1, 1}, {1, 1, 1}}, shares, lengths));
}

TEST(SculptSegmentFrames, StartFromTheScalpOrTheFixedPairAndStayOrthonormal) {
    // The repeated point makes the second segment zero, with no direction of its own.
    const std::vector<Vec3f> points = {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 2, 0}};
    // No scalp and a root of -1, so the first normal comes from the fixed pair. Four points give
    // three frames.
    const auto frames = sculptSegmentFrames(points, {-1, 0, 0}, nullptr);
    ASSERT_EQ(frames.size(), 3u);
    expectNear(frames[0].tangent, {0, 1, 0}, 1e-6f, "first tangent");
    expectNear(frames[0].normal, {1, 0, 0}, 1e-6f, "first normal");
    expectNear(frames[1].tangent, {0, 1, 0}, 1e-6f, "a zero segment keeps the tangent");
    for (const StrandFrame& f : frames) {
        EXPECT_NEAR(dot(f.tangent, f.normal), 0.0f, 1e-6f);
        expectNear(f.binormal, cross(f.tangent, f.normal), 1e-6f, "binormal");
    }
    // A scalp facing +z whose first triangle's first edge runs along +y.
    const ScalpMesh scalp({{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, {{0, 1, 2}});
    // The root is in triangle 0, so the normal follows that triangle's edge, +y, instead of the
    // fixed +x.
    const auto onScalp = sculptSegmentFrames({{0, 0, 0}, {0, 0, 1}}, {0, 0.2f, 0.2f}, &scalp);
    expectNear(onScalp[0].tangent, {0, 0, 1}, 1e-6f, "tangent on the scalp");
    expectNear(onScalp[0].normal, {0, 1, 0}, 1e-6f, "normal from the first edge");
}

TEST(BendDirection, TurnsTheZAxisByTheRotationVector) {
    expectNear(bendDirection(0.0f, 0.0f), {0, 0, 1}, 1e-6f, "none");
    const float a = 0.3f;
    const float b = 0.4f;
    // The vector (0.3, 0.4, 0) has length 0.5, which is the angle in radians; its direction is the
    // axis.
    const float th = 0.5f;
    expectNear(bendDirection(a, b), {b * std::sin(th) / th, -a * std::sin(th) / th, std::cos(th)},
               1e-6f, "(0.3, 0.4)");
}

} // namespace
} // namespace velloran
