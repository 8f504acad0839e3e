/*
 * Tests the placement of a single root, on flat square scalps whose height, facing and UVs are
 * chosen so that the expected turn and target can be worked out by hand. Each test builds a
 * context, calls bindRoot and applies the returned transform to a point near the root. A scalp of
 * 4 x 4 cells has 32 triangles, numbered 0 to 31.
 */
#include "operators/reference/bindRoot.h"

#include "mesh/ScalpMesh.h"
#include "mesh/UvGrid.h"
#include "operators/tests/bindingFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::expectNear;
using optest::flatUvScalp;
using optest::gridRoot;

TEST(BindRoot, ClosestPointTurnsAStrandOppositeTheNormalByAHalfTurn) {
    const auto file = flatUvScalp(4, 0.0f, false); // normal -y
    const auto here = flatUvScalp(4, 3.0f, true);  // normal +y
    const BindContext context{file.get(), false, nullptr, *here};
    const Vec3f p0 = file->positionAt(gridRoot);
    // The normals are exactly opposite, so their cross product is zero and names no axis; one has
    // to be chosen. The offset (0.5, -1, 0.25) becomes (-0.5, 1, 0.25).
    const RootTransform t = bindRoot(context, gridRoot, p0, p0 + Vec3f{0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(t.valid);
    expectNear(t.origin, p0, "origin");
    expectNear(t.target, p0 + Vec3f{0.0f, 3.0f, 0.0f}, "target");
    EXPECT_EQ(here->positionAt(t.root).y, 3.0f);
    // A half turn about z (anyPerpendicular of -y): the strand now grows up, x mirrored.
    expectNear(t.apply(p0 + Vec3f{0.5f, -1.0f, 0.25f}), t.target + Vec3f{-0.5f, 1.0f, 0.25f},
               "tip");
}

TEST(BindRoot, ClosestPointTurnsOffScalpCurvesByTheirDirection) {
    const auto here = flatUvScalp(4, 0.0f, true);
    // Without a file scalp there is no normal to turn from, so the curve's own direction stands in
    // for it. The root at height 0.5 drops straight down to (1.2, 0, 1.7).
    const BindContext context{nullptr, false, nullptr, *here};
    // Growing along +x from above the scalp: its direction turns onto +y.
    const Vec3f p0{1.2f, 0.5f, 1.7f};
    const RootTransform turned = bindRoot(context, {-1, 0, 0}, p0, p0 + Vec3f{1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(turned.valid);
    expectNear(turned.target, {1.2f, 0.0f, 1.7f}, "target");
    expectNear(turned.apply(p0 + Vec3f{1.0f, 0.0f, 0.0f}), turned.target + Vec3f{0.0f, 1.0f, 0.0f},
               "second point");
    // One point (no direction): only moved.
    const RootTransform moved = bindRoot(context, {-1, 0, 0}, p0, p0);
    ASSERT_TRUE(moved.valid);
    // Compared exactly: with equal points there is no direction to normalize, and the rotation has
    // to stay the identity.
    EXPECT_EQ(moved.rotation, Mat3f{});
    expectNear(moved.apply(p0 + Vec3f{0.1f, 0.2f, 0.3f}), moved.target + Vec3f{0.1f, 0.2f, 0.3f},
               "offset");
}

TEST(BindRoot, PieceRootsAreNumberedInTheJoinedScalp) {
    const auto whole = flatUvScalp(8, 0.0f, true);
    const auto piece = flatUvScalp(4, 0.0f, true);
    // The piece's triangle f is triangle 40 + f of the whole, so the 40 expected below is the
    // piece's triangle 0.
    piece->setWhole(whole, 40);
    const UvGrid grid(*piece);
    const auto file = flatUvScalp(4, 2.0f, true);
    const Vec3f p0 = file->positionAt(gridRoot);
    for (const bool uv : {false, true}) {
        const BindContext context{file.get(), uv, &grid, *piece};
        const RootTransform t = bindRoot(context, gridRoot, p0, p0);
        ASSERT_TRUE(t.valid) << uv;
        EXPECT_EQ(t.root.face, 40) << uv;
    }
}

TEST(BindRoot, UvCarriesTheFileFrameOntoThisScalpsFrame) {
    const auto file = flatUvScalp(4, 0.0f, true);
    // The same layout over a scalp stretched twice along x and lifted.
    auto here = flatUvScalp(4, 1.0f, true);
    {
        std::vector<Vec3f> points = here->points();
        for (Vec3f& p : points)
            p.x *= 2.0f;
        // The rebuilt mesh starts from points and triangles alone, so the corner UVs are carried
        // over by hand; they keep the layout while the geometry doubles in x.
        auto stretched = std::make_shared<ScalpMesh>(points, here->triangles());
        stretched->setCornerUvs(here->cornerUvs());
        here = stretched;
    }
    const UvGrid grid(*here);
    const BindContext context{file.get(), true, &grid, *here};
    const Vec3f p0 = file->positionAt(gridRoot);
    const RootTransform t = bindRoot(context, gridRoot, p0, p0);
    ASSERT_TRUE(t.valid);
    expectNear(t.target, {2.0f * p0.x, 1.0f, p0.z}, "target");
    const ScalpMesh::Uv there = here->uvAt(t.root);
    const ScalpMesh::Uv source = file->uvAt(gridRoot);
    EXPECT_NEAR(there[0], source[0], 1e-6f);
    // The stretch changes the length of the tangent, not its direction, and a placement is rigid:
    // the offset (0, 1, 0.5) comes back unscaled.
    EXPECT_NEAR(there[1], source[1], 1e-6f);
    // Both frames agree in direction: the turn is the identity.
    expectNear(t.apply(p0 + Vec3f{0.0f, 1.0f, 0.5f}), t.target + Vec3f{0.0f, 1.0f, 0.5f}, "tip");
}

TEST(BindRoot, UvMissesDropTheRoot) {
    const auto file = flatUvScalp(4, 0.0f, true);
    const auto here = flatUvScalp(2, 0.0f, true);
    // This scalp's UVs cover only the lower half of the file's.
    auto half = std::make_shared<ScalpMesh>(here->points(), here->triangles());
    // Halving takes the UVs into 0 to 0.5, so a root at (0.81, 0.94) on the file's scalp has no
    // counterpart here.
    std::vector<ScalpMesh::Uv> uvs = here->cornerUvs();
    for (ScalpMesh::Uv& uv : uvs)
        uv = {uv[0] * 0.5f, uv[1] * 0.5f};
    half->setCornerUvs(uvs);
    const UvGrid grid(*half);
    const BindContext context{file.get(), true, &grid, *half};
    const Vec3f p0{};
    EXPECT_TRUE(bindRoot(context, gridRoot, p0, p0).valid);
    EXPECT_FALSE(bindRoot(context, {31, 0.5f, 0.25f}, p0, p0).valid); // UV (0.81, 0.94)
    EXPECT_FALSE(bindRoot(context, {-1, 0, 0}, p0, p0).valid);
    // Triangle 32 is one past the file's last. This root, like the one with face -1, has no UV to
    // look up, and neither has any root when the file scalp is null.
    EXPECT_FALSE(bindRoot(context, {32, 0, 0}, p0, p0).valid);
    const BindContext noFile{nullptr, true, &grid, *half};
    EXPECT_FALSE(bindRoot(noFile, gridRoot, p0, p0).valid);
}

} // namespace
} // namespace velloran
