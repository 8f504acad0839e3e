/*
 * Checks the move and scale that carry one mesh's bounding box onto another's, first on hand-made
 * fits with exact results, then on fits measured from pairs of meshes, down to ones without points
 * or without a diagonal.
 */
#include "mesh/BoundsFit.h"

#include "mesh/ScalpMesh.h"

#include "bumpySphere.h"
#include "expectNear.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using testkit::expectNear;
TEST(BoundsFit, AppliesAndUndoesAMoveAndScale) {
    // Subtract the first vector, scale, add the second: (2, 2, 3) - (1, 2, 3) = (1, 0, 0), doubled
    // (2, 0, 0), plus (-1, 0, 5) gives (1, 0, 5).
    const BoundsFit fit{{1, 2, 3}, {-1, 0, 5}, 2.0f};
    EXPECT_EQ(fit.apply({2, 2, 3}), (Vec3f{1, 0, 5}));
    EXPECT_EQ(fit.unapply({1, 0, 5}), (Vec3f{2, 2, 3}));
    const BoundsFit flat{{1, 1, 1}, {2, 2, 2}, 0.0f};
    EXPECT_EQ(flat.unapply({3, 4, 5}), (Vec3f{2, 3, 4})) << "a scale of 0 is undone as 1";
}

TEST(BoundsFit, MatchesBoxCentresAndDiagonals) {
    const ScalpMesh sphere = testkit::makeBumpySphere(10, 16);
    const Box3f box = pointBounds(sphere);
    const Vec3f centre = (box.min + box.max) * 0.5f;
    std::vector<Vec3f> doubled;
    // Scaling about the box centre keeps that centre, so from and to must agree and only the scale
    // shows the doubling.
    for (const Vec3f& p : sphere.points())
        doubled.push_back((p - centre) * 2.0f + centre);
    const ScalpMesh big(doubled, sphere.triangles());

    const BoundsFit fit = boundsFit(sphere, big);
    expectNear(fit.from, centre, 1e-6f);
    expectNear(fit.to, centre, 1e-6f);
    EXPECT_NEAR(fit.scale, 2.0f, 1e-6f);

    const ScalpMesh empty;
    const ScalpMesh onePoint({{4, 5, 6}}, {});
    struct Case {
        const ScalpMesh *a, *b;
        BoundsFit fit;
    };
    const std::vector<Case> cases = {
        {&empty, &big, {}},
        {&big, &empty, {}},
        {&onePoint, &sphere, {{4, 5, 6}, centre, 1.0f}}, // no diagonal to scale by
    };
    for (const Case& c : cases) {
        const BoundsFit f = boundsFit(*c.a, *c.b);
        expectNear(f.from, c.fit.from, 1e-6f);
        expectNear(f.to, c.fit.to, 1e-6f);
        EXPECT_EQ(f.scale, c.fit.scale);
    }
    // Without points the box is inverted, min above max.
    const Box3f none = pointBounds(empty);
    EXPECT_GT(none.min.x, none.max.x);
}

} // namespace
} // namespace velloran
