/*
 * Checks both ways a frame is found on a flat scalp whose normal is +y: from the UV layout, and
 * from the normal alone when UVs are missing or degenerate.
 */
#include "operators/reference/uvTangentFrame.h"

#include "mesh/ScalpMesh.h"
#include "operators/tests/bindingFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using optest::expectNear;
using optest::flatUvScalp;
using optest::gridRoot;

TEST(UvTangentFrame, TangentFollowsTheUvLayout) {
    const auto scalp = flatUvScalp(4, 0.0f, true);
    // u = x / 4: u grows along x.
    const std::array<Vec3f, 3> frame = uvTangentFrame(*scalp, gridRoot);
    expectNear(frame[0], {1.0f, 0.0f, 0.0f}, "t");
    expectNear(frame[1], {0.0f, 1.0f, 0.0f}, "n");
    // The order of the product matters: x cross y is +z, while n x t would give -z.
    expectNear(frame[2], {0.0f, 0.0f, 1.0f}, "t x n");
}

TEST(UvTangentFrame, FallsBackToAPerpendicularWithoutUsableUvs) {
    const auto withUvs = flatUvScalp(4, 0.0f, true);
    const ScalpMesh bare(withUvs->points(), withUvs->triangles());
    ScalpMesh collapsed(withUvs->points(), withUvs->triangles());
    // With every corner at (0.5, 0.5) the triangles have no extent in UV space, so U has no
    // direction to follow.
    collapsed.setCornerUvs(std::vector<ScalpMesh::Uv>(withUvs->cornerUvs().size(), {0.5f, 0.5f}));
    // The cast gives both list entries one type, which the deduced initializer list needs.
    for (const ScalpMesh* scalp : {&bare, static_cast<const ScalpMesh*>(&collapsed)}) {
        const std::array<Vec3f, 3> frame = uvTangentFrame(*scalp, gridRoot);
        // anyPerpendicular of +y: +y crossed with x.
        expectNear(frame[0], {0.0f, 0.0f, -1.0f}, "t");
        expectNear(frame[1], {0.0f, 1.0f, 0.0f}, "n");
    }
}

} // namespace
} // namespace velloran
