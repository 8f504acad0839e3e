/*
 * Checks how a hair shaft gets its frame, a tangent, normal and binormal along its points. An up
 * direction is chosen from the scalp or the bend, the frame is built from the points with that
 * direction as first choice for the normal, and samples are then read at a fraction u of the arc
 * length. The cases concentrate on degenerate shafts: straight, parallel to the up direction, or
 * with a segment of no length.
 */
#include "operators/propagate/ShaftFrame.h"

#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "strands/StrandRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

using optest::expectNear;

TEST(ShaftFrame, VaneUpFollowsTheScalpElseTurnsAwayFromTheBend) {
    // One triangle, so 0 is the only valid face: the root with face 7 counts as off the scalp and
    // falls back to the bend.
    const ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 2}});
    const StrandRoot onScalp{0, 0.2f, 0.2f};
    struct Case {
        const char* name;
        std::vector<Vec3f> points;
        const ScalpMesh* scalp;
        StrandRoot root;
        Vec3f up;
    };
    const Case cases[] = {
        {"straight, no scalp", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, nullptr, {}, {0, 1, 0}},
        {"bent toward +y", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, nullptr, {}, {0, -1, 0}},
        {"bent toward -z", {{0, 0, 0}, {1, 0, 0}, {2, 0, -3}}, nullptr, {}, {0, 0, 1}},
        {"bend too slight", {{0, 0, 0}, {1, 0, 0}, {2, 0.0001f, 0}}, nullptr, {}, {0, 1, 0}},
        {"root off the scalp", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, &scalp, {7, 0, 0}, {0, -1, 0}},
        {"root on the scalp",
         {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}},
         &scalp,
         onScalp,
         scalp.normalAt(onScalp)},
    };
    // The bend is what the second segment adds across the first. For the step (1, 0, -3) after a
    // shaft along x that is (0, 0, -3), and turned around and scaled to length 1 it gives (0, 0,
    // 1). A sideways step of 0.0001 is too small to give a direction, so +y is used.
    for (const Case& c : cases)
        expectNear(vaneUp(c.scalp, c.root, c.points.data(), c.points.size()), c.up, c.name, 1e-6f);
}

TEST(ShaftFrame, FirstNormalIsTheFirstCandidateStandingClearOfTheShaft) {
    struct Case {
        const char* name;
        std::vector<Vec3f> points;
        Vec3f up;
        Vec3f normal;
    };
    const Case cases[] = {
        {"along x, up y", {{0, 0, 0}, {1, 0, 0}}, {0, 1, 0}, {0, 1, 0}},
        {"along x, up tilted", {{0, 0, 0}, {1, 0, 0}}, {1, 1, 0}, {0, 1, 0}},
        // A vertical shaft with a scalp normal along it: (0, 1, 0) is no better, (0, 0, 1) is.
        {"vertical, up along it", {{0, 0, 0}, {0, 2, 0}}, {0, 1, 0}, {0, 0, 1}},
        {"along z, up along it", {{0, 0, 0}, {0, 0, 1}}, {0, 0, -1}, {0, 1, 0}},
    };
    // Shared by all cases, so building a frame also has to replace what the previous shaft left in
    // it.
    ShaftFrame frame;
    for (const Case& c : cases) {
        buildShaftFrame(c.points.data(), c.points.size(), c.up, frame);
        // The part of up along the shaft is removed first: (1, 1, 0) on a shaft along x leaves (0,
        // 1, 0). If nothing is left, (0, 1, 0) is tried and then (0, 0, 1).
        expectNear(frame.frames[0].normal, c.normal, c.name, 1e-6f);
        expectNear(frame.frames[0].binormal, cross(frame.frames[0].tangent, c.normal), c.name,
                   1e-6f);
    }
}

TEST(ShaftFrame, SamplesInterpolateOnTheSegmentOfTheArcLength) {
    // The arc lengths at the points are 0, 1, 3 and 3, so the segments are 1, 2 and 0 long.
    const std::vector<Vec3f> points{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 0, 0}};
    ShaftFrame frame;
    buildShaftFrame(points.data(), points.size(), {0, 1, 0}, frame);
    EXPECT_EQ(frame.total, 3.0f);
    struct Case {
        float u;
        std::size_t segment;
        float fraction;
        Vec3f position;
    };
    const Case cases[] =
        {
            {0.5f, 1, 0.25f, {1.5f, 0, 0}}, {-1.0f, 0, 0.0f, {0, 0, 0}},
            {0.0f, 0, 0.0f, {0, 0, 0}},     {1.0f / 3.0f, 1, 0.0f, {1, 0, 0}},
            {2.0f, 2, 0.0f, {3, 0, 0}}, // the last segment has no length
        };
    // u = 0.5 is arc length 1.5, which lies (1.5 - 1) / 2 = 0.25 into segment 1. A point shared by
    // two segments belongs to the later one, at fraction 0, and u outside 0 to 1 is clamped. The
    // segment of no length must give fraction 0 instead of dividing by zero.
    for (const Case& c : cases) {
        const ShaftFrameSample s = sampleShaftFrame(frame, c.u);
        EXPECT_EQ(s.segment, c.segment) << c.u;
        EXPECT_NEAR(s.fraction, c.fraction, 1e-6f) << c.u;
        expectNear(s.position, c.position, "position", 1e-6f);
        expectNear(s.tangent, {1, 0, 0}, "tangent", 1e-6f);
        expectNear(s.normal, {0, 1, 0}, "normal", 1e-6f);
        expectNear(s.binormal, {0, 0, 1}, "binormal", 1e-6f);
    }
}

TEST(ShaftFrame, ABentShaftCarriesItsNormalAcrossTheBend) {
    // A quarter circle in the x-y plane: the normal taken from +z stays +z all the way.
    std::vector<Vec3f> points;
    // Steps of pi/16 on a circle of radius 1; nine points, both ends included, span the quarter
    // turn.
    for (int i = 0; i <= 8; ++i) {
        const float a = 0.19634954f * static_cast<float>(i);
        points.push_back({std::sin(a), 1.0f - std::cos(a), 0.0f});
    }
    ShaftFrame frame;
    buildShaftFrame(points.data(), points.size(), {0, 0, 1}, frame);
    for (const float u : {0.1f, 0.5f, 0.9f}) {
        const ShaftFrameSample s = sampleShaftFrame(frame, u);
        expectNear(s.normal, {0, 0, 1}, "normal", 1e-6f);
        // A plain blend of two unit tangents that differ in direction is shorter than 1, so
        // samples between points have to come back at unit length, and still square to the normal.
        EXPECT_NEAR(length(s.tangent), 1.0f, 1e-6f);
        EXPECT_NEAR(dot(s.tangent, s.normal), 0.0f, 1e-6f);
    }
}

} // namespace
} // namespace velloran
