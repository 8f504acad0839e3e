/*
 * Checks how a rigid frame (an origin with normal, tangent and binormal) is built, and how a pair
 * of frames carries points and vectors from one pose to another. The tests go from hand-made
 * frames, through pairs of them, to frames taken from a mesh triangle along one of its edges.
 * Exact comparisons are used where a result must be copied or chosen, tolerances where it is
 * rotated.
 */
#include "mesh/RigidFrame.h"

#include "mesh/ScalpMesh.h"
#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velloran {
namespace {

// Normal +z and edge +x are fixed, so two of these frames differ in their origin alone.
RigidFrame frameAt(Vec3f origin) { return makeRigidFrame(origin, {0, 0, 1}, {1, 0, 0}); }

TEST(RigidFramePair, UnchangedRules) {
    const RigidFrame valid = frameAt({1, 2, 3});
    RigidFrame invalid = valid;
    invalid.valid = false;
    RigidFrame oneFloatOff = valid;
    // The binormal here is (0, -1, 0), so its z moves from 0 to the smallest float above it; a
    // comparison with any tolerance would miss that.
    oneFloatOff.binormal.z = std::nextafter(valid.binormal.z, 1.0f);
    RigidFrame withNan = valid;
    withNan.origin.x = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        RigidFramePair pair;
        bool unchanged;
    };
    // An invalid frame on either side makes the pair count as unchanged, whatever the other holds.
    // NaN differs from itself, so even a frame paired with its own copy counts as changed.
    const Case cases[] = {
        {"one invalid", {invalid, valid}, true},
        {"other invalid", {valid, invalid}, true},
        {"equal valid", {valid, valid}, true},
        {"one float differs", {valid, oneFloatOff}, false},
        {"nan compares unequal", {withNan, withNan}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pair.unchanged(), c.unchanged) << c.name;
}

TEST(RigidFramePair, CarriesPointsAndVectorsRigidly) {
    // From a frame at the origin to one turned a quarter about z and moved to (5, 0, 0).
    const RigidFramePair pair{makeRigidFrame({0, 0, 0}, {0, 0, 1}, {1, 0, 0}),
                              makeRigidFrame({5, 0, 0}, {0, 0, 1}, {0, 1, 0})};
    // The quarter turn takes (1, 2, 3) to (-2, 1, 3); the point then also moves by (5, 0, 0) to
    // (3, 1, 3), while the vector below keeps the turned value.
    const Vec3f p = pair.applyToPoint({1, 2, 3});
    EXPECT_NEAR(p.x, 3.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    EXPECT_NEAR(p.z, 3.0f, 1e-6f);
    const Vec3f v = pair.applyToVector({1, 2, 3});
    EXPECT_NEAR(v.x, -2.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 3.0f, 1e-6f);
    // Unchanged pairs return their input bit for bit.
    const RigidFramePair still{pair.from, pair.from};
    const Vec3f q{0.1f, 0.2f, 0.3f};
    EXPECT_EQ(still.applyToPoint(q), q);
    EXPECT_EQ(still.applyToVector(q), q);
}

TEST(RigidFrame, EdgeAlongTheNormalTakesAnyPerpendicular) {
    const Vec3f n{0, 0, 1};
    // The edge is parallel to the normal, so nothing of it is left in the tangent plane to give a
    // direction.
    const RigidFrame f = makeRigidFrame({1, 1, 1}, n, {0, 0, 2});
    EXPECT_TRUE(f.valid);
    EXPECT_EQ(f.tangent, anyPerpendicular(n));
    EXPECT_EQ(f.binormal, cross(f.tangent, n));
}

TEST(RigidFrame, InvalidFramesAreAllZeros) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const RigidFrame cases[] = {makeRigidFrame({0, 0, 0}, {0, 0, 0.4f}, {1, 0, 0}),
                                makeRigidFrame({nan, 0, 0}, {0, 0, 1}, {1, 0, 0})};
    for (const RigidFrame& f : cases) {
        EXPECT_FALSE(f.valid);
        EXPECT_EQ(f.origin, Vec3f{});
        EXPECT_EQ(f.normal, Vec3f{});
    }
}

TEST(SurfaceFrame, FollowsTheChosenEdgeAndTheLongestByDefault) {
    // Corner 0 -> 1 has length 1, 1 -> 2 length sqrt(5), 2 -> 0 length 2.
    const ScalpMesh mesh({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    const StrandRoot at{0, 0.25f, 0.25f};
    // Edge k starts at corner k, so the sqrt(5) edge from 1 to 2 answers 1. Face 5 does not exist
    // in this mesh and gives 0.
    EXPECT_EQ(longestEdgeCorner(mesh, at), 1);
    EXPECT_EQ(longestEdgeCorner(mesh, StrandRoot{5, 0, 0}), 0);
    const RigidFrame f0 = surfaceFrame(mesh, at, 0);
    EXPECT_TRUE(f0.valid);
    EXPECT_EQ(f0.tangent, (Vec3f{1, 0, 0}));
    EXPECT_EQ(f0.normal, (Vec3f{0, 0, 1}));
    EXPECT_EQ(f0.origin, mesh.positionAt(at));
    const RigidFrame longest = surfaceFrame(mesh, at, -1);
    EXPECT_EQ(longest.tangent, surfaceFrame(mesh, at, 1).tangent);
    EXPECT_FALSE(surfaceFrame(mesh, StrandRoot{-1, 0, 0}, 0).valid);
    // A pair on a moved copy follows the same edge on both poses.
    const ScalpMesh moved = mesh.withPoints({{0, 0, 1}, {0, 1, 1}, {-2, 0, 1}});
    const RigidFramePair pair = framePairAt(mesh, moved, at);
    EXPECT_FALSE(pair.unchanged());
    // The moved copy is a quarter turn about z and a lift by 1, so the normal stays +z and an
    // offset of 0.5 along it must survive unturned.
    const Vec3f p = pair.applyToPoint(mesh.positionAt(at) + Vec3f{0, 0, 0.5f});
    const Vec3f expected = moved.positionAt(at) + Vec3f{0, 0, 0.5f};
    EXPECT_NEAR(p.x, expected.x, 1e-6f);
    EXPECT_NEAR(p.y, expected.y, 1e-6f);
    EXPECT_NEAR(p.z, expected.z, 1e-6f);
}

} // namespace
} // namespace velloran
