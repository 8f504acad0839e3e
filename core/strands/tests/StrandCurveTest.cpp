/*
 * Checks the frames a strand curve builds along its points and how evaluate reads them at an arc
 * length. The constructor or assign derives tangents, arc lengths and a normal carried on from a
 * reference direction; evaluate then blends between points or extends past the ends. The cases
 * cover straight, repeated, reversed and replaced strands, mostly with exact comparisons because
 * the numbers are chosen to be exact in floats.
 */
#include "strands/StrandCurve.h"

#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(StrandCurve, AStraightStrandKeepsItsReferenceNormal) {
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 1, 0}, {0, 3, 0}, {0, 4, 0}};
    const StrandCurve curve(points.data(), points.size(), Vec3f{1, 0, 0});
    EXPECT_EQ(curve.points, points);
    // Running sums of the segment lengths 1, 2 and 1.
    EXPECT_EQ(curve.arcLengths, (std::vector<float>{0, 1, 3, 4}));
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(curve.tangents[i], (Vec3f{0, 1, 0})) << i;
        EXPECT_EQ(curve.normals[i], (Vec3f{1, 0, 0})) << i;
    }
    Vec3f p, t, n;
    // Length 2 lies halfway between the points at 1 and 3, which gives y = 2.
    curve.evaluate(2.0f, p, t, n, false);
    EXPECT_EQ(p, (Vec3f{0, 2, 0}));
    EXPECT_EQ(t, (Vec3f{0, 1, 0}));
    EXPECT_EQ(n, (Vec3f{1, 0, 0}));
}

TEST(StrandCurve, CoincidentPointsAddNoLengthAndTakeTheOtherSegmentsTangent) {
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 1, 0}};
    const StrandCurve curve(points.data(), points.size(), Vec3f{0, 0, 1});
    EXPECT_EQ(curve.arcLengths, (std::vector<float>{0, 1, 1, 2}));
    // Point 1 sees only its incoming segment, point 2 only its outgoing one.
    EXPECT_EQ(curve.tangents[1], (Vec3f{0, 1, 0}));
    EXPECT_EQ(curve.tangents[2], (Vec3f{1, 0, 0}));
    Vec3f p, t, n;
    curve.evaluate(1.0f, p, t, n, false);
    EXPECT_EQ(p, (Vec3f{0, 1, 0}));
    // Points 1 and 2 share arc length 1. The later one wins, so the tangent is the one leaving the
    // corner.
    EXPECT_EQ(t, curve.tangents[2]);
}

TEST(StrandCurve, AReferenceAlongTheStrandFallsBackToAPerpendicular) {
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 0, 2}};
    const StrandCurve curve(points.data(), points.size(), Vec3f{0, 0, 5});
    // The reference has no part across the strand, so nothing is left to use as a normal once the
    // part along it is removed.
    EXPECT_EQ(curve.normals[0], normalized(anyPerpendicular(Vec3f{0, 0, 1})));
}

TEST(StrandCurve, AHalfTurnNegatesTheCarriedNormal) {
    // Goes up and straight back, so the neighbours of point 1 coincide and give it no direction of
    // their own.
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    const StrandCurve curve(points.data(), points.size(), Vec3f{1, 0, 0});
    EXPECT_EQ(curve.tangents[0], (Vec3f{0, 1, 0}));
    EXPECT_EQ(curve.tangents[1], (Vec3f{0, 1, 0})); // the two segments cancel: previous tangent
    EXPECT_EQ(curve.tangents[2], (Vec3f{0, -1, 0}));
    EXPECT_EQ(curve.normals[1], (Vec3f{1, 0, 0}));
    EXPECT_EQ(curve.normals[2], (Vec3f{-1, 0, 0}));
}

TEST(StrandCurve, EvaluationExtrapolatesPastTheTipAndOnRequestBeforeTheRoot) {
    const std::vector<Vec3f> points{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const StrandCurve curve(points.data(), points.size(), Vec3f{0, 0, 1});
    Vec3f p, t, n;
    // The strand is 2 long, so 3 lies one unit past the tip, along the last tangent and with the
    // last frame unchanged.
    curve.evaluate(3.0f, p, t, n, false);
    EXPECT_EQ(p, points[2] + curve.tangents[2]);
    EXPECT_EQ(t, curve.tangents[2]);
    EXPECT_EQ(n, curve.normals[2]);
    // With the last argument false, a negative length is held at the root; with true, the curve
    // runs back along the first tangent.
    curve.evaluate(-1.0f, p, t, n, false);
    EXPECT_EQ(p, points[0]);
    EXPECT_EQ(t, curve.tangents[0]);
    curve.evaluate(-1.0f, p, t, n, true);
    EXPECT_EQ(p, points[0] - curve.tangents[0]);
    EXPECT_EQ(n, curve.normals[0]);
    // Halfway along the bend the frame is the blend of its ends, still orthonormal.
    curve.evaluate(1.0f, p, t, n, false);
    EXPECT_NEAR(length(t), 1.0f, 1e-6f);
    EXPECT_NEAR(dot(t, n), 0.0f, 1e-6f);
}

TEST(StrandCurve, AssignReplacesAnEarlierStrand) {
    const std::vector<Vec3f> first{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    const std::vector<Vec3f> second{{0, 0, 0}, {2, 0, 0}};
    StrandCurve curve(first.data(), first.size(), Vec3f{1, 0, 0});
    // The second strand has two points instead of three, so an entry left over from the first
    // would make the vectors differ from those of a fresh curve.
    curve.assign(second.data(), second.size(), Vec3f{0, 1, 0});
    const StrandCurve fresh(second.data(), second.size(), Vec3f{0, 1, 0});
    EXPECT_EQ(curve.points, fresh.points);
    EXPECT_EQ(curve.tangents, fresh.tangents);
    EXPECT_EQ(curve.normals, fresh.normals);
    EXPECT_EQ(curve.arcLengths, fresh.arcLengths);
}

} // namespace
} // namespace velloran
