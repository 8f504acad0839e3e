/*
 * Checks the two steps of placing a polyline on a scalp mesh: deciding which end is the root, and
 * moving the whole line so that its first point lies on the surface. Both are also given a mesh
 * without faces, where there is no surface to find.
 */
#include "guides/snapPolylineToScalp.h"

#include "guides/tests/hierarchyFixtures.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velloran {
namespace {

using testkit::twoTriangleFloor;

TEST(SnapPolylineToScalp, RootIsAtEnd) {
    const ScalpMesh floor = twoTriangleFloor();
    const std::vector<Vec3f> outward{{0, 0, 0.01f}, {0.1f, 0, 1}, {0.2f, 0, 2}};
    std::vector<Vec3f> inward = outward;
    std::reverse(inward.begin(), inward.end());
    struct Case {
        const char* what;
        std::vector<Vec3f> points;
        bool atEnd;
    };
    const Case cases[] = {
        {"grown outward", outward, false},
        {"reversed", inward, true},
        {"lying flat", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false},
        {"ends nearly as near", {{0, 0, 0.05f}, {0, 1, 5}, {0, 2, 0.02f}}, false},
        {"one point", {{0, 0, 3}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rootIsAtEnd(c.points, floor), c.atEnd) << c.what;
    EXPECT_FALSE(rootIsAtEnd(inward, ScalpMesh({{0, 0, 0}}, {})));
}

TEST(SnapPolylineToScalp, MovesThePolylineRigidly) {
    const ScalpMesh floor = twoTriangleFloor();
    std::vector<Vec3f> points{{0.25f, 0.5f, 2}, {0.75f, 0.5f, 3}, {0.75f, -1.25f, 4.5f}};
    const std::vector<Vec3f> before = points;
    const StrandRoot root = snapPolylineToScalp(points, floor);
    // A face of -1 means no root was found, so the test stops here before positionAt uses it.
    ASSERT_GE(root.face, 0);
    EXPECT_EQ(floor.positionAt(root), (Vec3f{0.25f, 0.5f, 0}));
    EXPECT_EQ(points[0], (Vec3f{0.25f, 0.5f, 0}));
    // Every pairwise difference must survive, which rules out rotation and scaling. Here each
    // point drops by 2, so the heights 2, 3 and 4.5 become 0, 1 and 2.5.
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = 0; j < points.size(); ++j)
            EXPECT_EQ(points[i] - points[j], before[i] - before[j]) << i << ", " << j;
}

TEST(SnapPolylineToScalp, WithoutAScalpPointNothingMoves) {
    std::vector<Vec3f> points{{3, 4, 5}, {3, 4, 6}};
    const std::vector<Vec3f> before = points;
    EXPECT_EQ(snapPolylineToScalp(points, ScalpMesh({{0, 0, 0}}, {})).face, -1);
    EXPECT_EQ(points, before);
    std::vector<Vec3f> none;
    EXPECT_EQ(snapPolylineToScalp(none, twoTriangleFloor()).face, -1);
}

} // namespace
} // namespace velloran
