/*
 * Tests buildFrameRest on small hand-made guides: empty and single-point ones, a planar arc,
 * repeated points and a first segment along the root's x axis. restOf prepares the inputs and
 * keeps them with the result, and segmentFrames chains the relative rotations back into absolute
 * frames that can be compared with the points.
 */
#include "simulation/FrameRest.h"

#include "guides/GuideSet.h"
#include "simulation/tests/solverFixtures.h"
#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using simtest::expectNear;

struct BuiltRest {
    std::shared_ptr<GuideSet> guides;
    std::vector<uint64_t> offsets{0};
    FrameRest rest;
};

// Builds guides through the given points and runs buildFrameRest on them. The offsets are running
// point counts, so guides of 1 and 0 points give 0, 1, 1.
BuiltRest restOf(const std::vector<std::vector<Vec3f>>& points, const ScalpMesh* scalp = nullptr,
                 std::vector<int32_t> corners = {}) {
    BuiltRest b;
    b.guides = simtest::guidesThrough(points);
    for (const auto& p : points)
        b.offsets.push_back(b.offsets.back() + p.size());
    // Without corners every guide gets -1. With them, all guides are given the same root location,
    // so a test using corners has to start its points there.
    if (corners.empty())
        corners.assign(points.size(), -1);
    else
        for (Guide& guide : b.guides->guides)
            guide.root = {0, 0.25f, 0.25f};
    buildFrameRest(*b.guides, scalp, corners, b.offsets, b.rest);
    return b;
}

// The absolute frame of every segment, from the root frame and the relative rotations.
std::vector<Quat> segmentFrames(const FrameRest& rest, std::size_t guide, uint64_t first,
                                std::size_t n) {
    std::vector<Quat> frames(n);
    // Each rest rotation is relative to the segment before, so it multiplies on the right. Entry 0
    // stays a default Quat, as no segment ends at the root.
    Quat q = rest.rootFrames[guide].rotation;
    for (std::size_t k = 1; k < n; ++k) {
        q = q * rest.restRotations[first + k];
        frames[k] = q;
    }
    return frames;
}

TEST(FrameRest, GuidesOfOneAndNoPoints) {
    const BuiltRest b = restOf({{{1, 2, 3}}, {}});
    // The empty guide still has a root frame but adds nothing to the per-point arrays, which hold
    // just the first guide's single entry.
    EXPECT_EQ(b.rest.rootFrames.size(), 2u);
    EXPECT_EQ(b.rest.localPoints, std::vector<Vec3f>{Vec3f{}});
    EXPECT_EQ(b.rest.restLengths, std::vector<float>{0.0f});
    EXPECT_EQ(b.rest.restRotations, std::vector<Quat>{Quat{}});
    EXPECT_EQ(b.rest.inverseLengthTerms, std::vector<float>{0.0f});
    EXPECT_EQ(b.rest.rootFrames[0].position, (Vec3f{1, 2, 3}));
    expectNear(rotate(b.rest.rootFrames[0].rotation, {0, 1, 0}), {0, 1, 0}, 1e-6f);
    EXPECT_EQ(b.rest.rootFrames[1].position, Vec3f{});
    EXPECT_EQ(b.rest.rootFrames[1].rotation, Quat{});
}

TEST(FrameRest, SegmentsCarryTheirLengthsFramesAndLocalPoints) {
    const std::vector<Vec3f> points = simtest::arc({0.5f, 0, 0.5f}, 6, 0.5f, 0.3f);
    const BuiltRest b = restOf({points});
    const std::vector<Quat> frames = segmentFrames(b.rest, 0, 0, points.size());
    const SolverRootFrame& root = b.rest.rootFrames[0];
    for (std::size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(k);
        // Local points are relative to the root frame, so carrying them back through it must
        // reproduce the input.
        expectNear(root.position + rotate(root.rotation, b.rest.localPoints[k]), points[k], 1e-6f);
        if (k == 0)
            continue;
        EXPECT_NEAR(b.rest.restLengths[k], 0.5f, 1e-6f);
        EXPECT_NEAR(b.rest.inverseLengthTerms[k], 1.0f, 1e-5f);
        expectNear(rotate(frames[k], {0, 0, 1}), normalized(points[k] - points[k - 1]), 1e-5f);
    }
    // Normals are carried along a planar arc without twisting: every x axis stays in its plane.
    for (std::size_t k = 1; k < points.size(); ++k)
        EXPECT_NEAR(rotate(frames[k], {1, 0, 0}).z, 0.0f, 1e-5f);
}

TEST(FrameRest, CoincidentPointsKeepThePreviousTangent) {
    const Vec3f o{0, 0, 0};
    // Segments 1 and 3 have zero length and only segment 2 has a direction, so both the start and
    // the end of the guide need a substitute tangent.
    const BuiltRest b = restOf({{o, o, {0, 0, 1}, {0, 0, 1}}});
    EXPECT_EQ(b.rest.restLengths[1], 0.0f);
    // A zero length must still give a finite term.
    EXPECT_FLOAT_EQ(b.rest.inverseLengthTerms[1], 25000000.0f);
    EXPECT_EQ(b.rest.restLengths[3], 0.0f);
    const std::vector<Quat> frames = segmentFrames(b.rest, 0, 0, 4);
    // The first segment takes the root frame's y axis, the last its predecessor's tangent.
    expectNear(rotate(frames[1], {0, 0, 1}), rotate(b.rest.rootFrames[0].rotation, {0, 1, 0}),
               1e-6f);
    expectNear(rotate(frames[3], {0, 0, 1}), {0, 0, 1}, 1e-6f);
    expectNear(b.rest.restRotations[3], Quat{}, 1e-6f);
}

TEST(FrameRest, AFirstSegmentAlongTheRootsXAxisTakesAnyPerpendicular) {
    const auto scalp = simtest::flatScalp();
    // On triangle 0 with corner 1 the root's x axis runs along (1, 0, -1).
    const Vec3f root{0.25f, 0, 0.25f};
    const Vec3f along = normalized(Vec3f{1, 0, -1});
    // The segment runs along the root's x axis, which therefore has no part perpendicular to the
    // tangent to serve as a normal.
    const BuiltRest b = restOf({{root, root + along}}, scalp.get(), {1});
    expectNear(rotate(b.rest.rootFrames[0].rotation, {1, 0, 0}), along, 1e-6f);
    const std::vector<Quat> frames = segmentFrames(b.rest, 0, 0, 2);
    expectNear(rotate(frames[1], {0, 0, 1}), along, 1e-6f);
    expectNear(rotate(frames[1], {1, 0, 0}), anyPerpendicular(along), 1e-5f);
}

} // namespace
} // namespace velloran
