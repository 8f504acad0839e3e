/*
 * Checks where rootFrame takes a strand root's normal and U axis from, and what
 * firstSegmentDirection makes of strands whose first points coincide. The rows of both tables
 * withdraw or spoil one source at a time, so that the next source in line shows in the result.
 * Computed frames are compared within 1e-6, while the default frame and the segment directions
 * must match exactly.
 */
#include "operators/deform/RootFrame.h"

#include "deformFixtures.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "strands/StrandFrames.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::expectNear;

TEST(RootFrame, TakesTheNormalFromTheScalpElseTheFirstSegmentElseUp) {
    const auto scalp = optest::uvSquare();
    // The second point repeats the root, so the first segment with a length runs from z 0.2 to z
    // 1.2 and gives (0, 0, 1). That differs from the scalp's normal and from the last resort, both
    // (0, 1, 0).
    const std::vector<Vec3f> leaning = {{0.5f, 0, 0.2f}, {0.5f, 0, 0.2f}, {0.5f, 0, 1.2f}};
    const std::vector<Vec3f> coincident(3, Vec3f{0.5f, 0, 0.2f});
    struct Case {
        const char* what;
        StrandRoot root;
        const std::vector<Vec3f>* points;
        Vec3f normal;
        bool onScalp;
    };
    const Case cases[] = {
        {"on the scalp", {0, 0.25f, 0.25f}, &leaning, {0, 1, 0}, true},
        {"off the scalp: first segment", {-1, 0, 0}, &leaning, {0, 0, 1}, false},
        {"past the triangles", {2, 0, 0}, &leaning, {0, 0, 1}, false},
        {"all points on the root", {-1, 0, 0}, &coincident, {0, 1, 0}, false},
    };
    for (const Case& c : cases) {
        const RootFrame frame =
            rootFrame(scalp.get(), c.root, c.points->data(), c.points->size(), {1, 0, 0}, true);
        expectNear(frame.normal, c.normal, c.what, 1e-6f);
        EXPECT_EQ(frame.onScalp, c.onScalp) << c.what;
        // The order of the cross product matters: u (1, 0, 0) with normal (0, 1, 0) gives across
        // (0, 0, 1), and swapping them would flip its sign.
        expectNear(frame.across, cross(frame.u, frame.normal), c.what, 1e-6f);
        EXPECT_NEAR(dot(frame.u, frame.normal), 0.0f, 1e-6f) << c.what;
    }
}

TEST(RootFrame, TakesUFromTheUvsElseTheFallbackElseAPerpendicular) {
    const auto withUvs = optest::uvSquare(true);
    const auto withoutUvs = optest::uvSquare(false);
    const Vec3f up{0, 1, 0};
    const std::vector<Vec3f> points = {{0.5f, 0, 0.2f}, {0.5f, 1, 0.2f}};
    struct Case {
        const char* what;
        const ScalpMesh* scalp;
        Vec3f fallback;
        bool useUv;
        Vec3f u;
    };
    // The fallback loses its part along the normal and is then scaled to length 1: (0, 3, -2)
    // becomes (0, 0, -2), then (0, 0, -1). With nothing left after that, as for (0, -1, 0),
    // anyPerpendicular decides. Without a scalp the normal is the strand's own first segment,
    // again (0, 1, 0).
    const Case cases[] = {
        {"the scalp's U", withUvs.get(), {0, 0, 1}, true, {1, 0, 0}},
        {"UVs not used", withUvs.get(), {0, 1, 1}, false, {0, 0, 1}},
        {"no UVs: fallback laid flat", withoutUvs.get(), {0, 3, -2}, true, {0, 0, -1}},
        {"fallback along the normal", withoutUvs.get(), {0, -1, 0}, true, anyPerpendicular(up)},
        {"no scalp", nullptr, {2, 5, 0}, true, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const RootFrame frame = rootFrame(c.scalp, {0, 0.25f, 0.25f}, points.data(), points.size(),
                                          c.fallback, c.useUv);
        expectNear(frame.u, c.u, c.what, 1e-6f);
    }
}

TEST(RootFrame, ADefaultFrameIsTheWorldAxesOffTheScalp) {
    const RootFrame frame;
    EXPECT_EQ(frame.u, (Vec3f{1, 0, 0}));
    EXPECT_EQ(frame.normal, (Vec3f{0, 1, 0}));
    EXPECT_EQ(frame.across, (Vec3f{0, 0, 1}));
    EXPECT_FALSE(frame.onScalp);
}

TEST(FirstSegmentDirection, SkipsPointsOnTheRoot) {
    const std::vector<Vec3f> points = {{1, 1, 1}, {1, 1, 1}, {1, 1, 3}, {5, 5, 5}};
    EXPECT_EQ(firstSegmentDirection(points.data(), 4), (Vec3f{0, 0, 1}));
    // With a count of 2 or 1 the points looked at all lie on the root, so there is no direction
    // and the result is the zero vector, which callers must not take for a unit one.
    EXPECT_EQ(firstSegmentDirection(points.data(), 2), (Vec3f{}));
    EXPECT_EQ(firstSegmentDirection(points.data(), 1), (Vec3f{}));
}

} // namespace
} // namespace velloran
