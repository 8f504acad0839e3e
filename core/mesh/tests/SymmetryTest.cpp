/*
 * Checks point and direction mirroring, first across a plane given by an axis and centre, then
 * through a mirror table built from a scalp, and last as set up by makeSymmetry. A Symmetry only
 * points at its scalp and does not own it, so the meshes here stay alive while the symmetry is
 * used.
 */
#include "mesh/Symmetry.h"

#include "mesh/ScalpMesh.h"
#include "mesh/ScalpMirror.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(Symmetry, PlaneMirrorsTheAxisComponent) {
    const Vec3f p{1.0f, 2.0f, 3.0f};
    struct Case {
        int32_t axis;
        Vec3f point, direction;
    } cases[] = {{0, {-1.0f, 2.0f, 3.0f}, {-1.0f, 2.0f, 3.0f}},
                 {1, {1.0f, -2.0f, 3.0f}, {1.0f, -2.0f, 3.0f}},
                 {2, {1.0f, 2.0f, -1.0f}, {1.0f, 2.0f, -3.0f}}};
    for (const Case& c : cases) {
        Symmetry symmetry;
        symmetry.axis = c.axis;
        // Only a centre off zero tells points and directions apart: z = 3 maps to 2 * 1 - 3 = -1
        // as a point but to -3 as a direction.
        symmetry.center = c.axis == 2 ? 1.0f : 0.0f;
        EXPECT_TRUE(symmetry.isActive());
        EXPECT_EQ(symmetry.mirrorPoint(p), c.point) << c.axis;
        EXPECT_EQ(symmetry.mirrorDirection(p, p), c.direction) << c.axis;
    }
}

TEST(Symmetry, NoneOrAnUnknownAxisMirrorsNothing) {
    for (int32_t axis : {-1, 3, 7}) {
        Symmetry symmetry;
        symmetry.axis = axis;
        symmetry.center = 5.0f;
        EXPECT_FALSE(symmetry.isActive());
        EXPECT_EQ(symmetry.mirrorPoint({1.0f, 2.0f, 3.0f}), (Vec3f{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(symmetry.mirrorDirection({}, {0.0f, 1.0f, 0.0f}), (Vec3f{0.0f, 1.0f, 0.0f}));
    }
}

TEST(Symmetry, MirrorTableMapsAcrossTheScalp) {
    // A flat strip symmetric about x = 0.
    const ScalpMesh scalp({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {-2, 0, 1}, {0, 0, 1}, {2, 0, 1}},
                          {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}});
    Symmetry symmetry;
    symmetry.mirror = ScalpMirror::of(scalp);
    symmetry.scalp = &scalp;
    EXPECT_TRUE(symmetry.hasMirror());
    EXPECT_TRUE(symmetry.isActive());
    // The points are symmetric but the diagonals are not: this point lies in triangle {2, 4, 5}
    // and its image in {0, 3, 1}.
    const Vec3f image = symmetry.mirrorPoint({1.5f, 0.0f, 0.5f});
    EXPECT_NEAR(image.x, -1.5f, 1e-4);
    EXPECT_NEAR(image.z, 0.5f, 1e-4);
}

TEST(Symmetry, MadeFromThePlaneOrTheScalpsTopology) {
    const Symmetry plane = makeSymmetry(0, 1.0f, false, nullptr);
    EXPECT_EQ(plane.mirrorPoint({3, 2, 5}), (Vec3f{-1, 2, 5}));
    EXPECT_EQ(plane.mirrorDirection({7, 7, 7}, {1, 2, 3}), (Vec3f{-1, 2, 3}));
    EXPECT_FALSE(plane.hasMirror());

    const ScalpMesh strip({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {-2, 0, 1}, {0, 0, 1}, {2, 0, 1}},
                          {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}});
    // With topology on, the axis and centre passed in are ignored.
    const Symmetry topology = makeSymmetry(0, 1.0f, true, &strip);
    EXPECT_EQ(topology.axis, -1) << "never a plane under topology";
    EXPECT_EQ(topology.center, 0.0f);
    EXPECT_TRUE(topology.hasMirror());
    EXPECT_EQ(topology.scalp, &strip);

    const ScalpMesh empty;
    for (const ScalpMesh* scalp : {static_cast<const ScalpMesh*>(nullptr), &empty}) {
        const Symmetry none = makeSymmetry(0, 1.0f, true, scalp);
        EXPECT_FALSE(none.isActive());
        // The scalp pointer is kept even when no mirror could be made from it.
        EXPECT_EQ(none.scalp, scalp);
    }
}

} // namespace
} // namespace velloran
