/*
 * Finds the surface normal under a strand's root on a scalp of two triangles with different
 * facings, so the result tells which triangle was used. A root naming an existing triangle decides
 * by itself; otherwise the closest scalp point to the given position does.
 */
#include "operators/interpolate/rootNormal.h"

#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

// One triangle in the xy plane, facing +z, and another standing up, facing -x, away from it.
ScalpMesh twoTriangles() {
    return ScalpMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {5, 0, 1}, {5, 1, 0}},
                     {{0, 1, 2}, {3, 4, 5}});
}

TEST(rootNormal, TakesTheRootTriangleOrElseTheClosestScalpPoint) {
    const ScalpMesh scalp = twoTriangles();
    // The position is nearer to the second triangle, so using it would give a normal along x and
    // fail the check on z.
    const Vec3f up = rootNormal(scalp, {0, 0.2f, 0.2f}, {100, 100, 100});
    EXPECT_NEAR(up.z, 1.0f, 1e-6f) << "a valid root ignores the position";
    const Vec3f side = rootNormal(scalp, {-1, 0, 0}, {5.5f, 0.2f, 0.2f});
    EXPECT_NEAR(std::abs(side.x), 1.0f, 1e-6f) << "off the scalp: the closest point's normal";
    // Face 7 does not exist among two triangles. The position is 3 above the first triangle and
    // 4.8 from the second, so the first one's normal is expected.
    const Vec3f past = rootNormal(scalp, {7, 0, 0}, {0.2f, 0.2f, 3.0f});
    EXPECT_NEAR(past.z, 1.0f, 1e-6f) << "a triangle past the end counts as off the scalp";
}

// Without a triangle there is no normal to take, so callers can't count on a result of unit
// length.
TEST(rootNormal, IsZeroWithoutTriangles) {
    const Vec3f n = rootNormal(ScalpMesh(), {-1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(n, (Vec3f{0, 0, 0}));
}

} // namespace
} // namespace velloran
