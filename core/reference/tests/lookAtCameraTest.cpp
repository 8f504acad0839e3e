/*
 * Pins the camera convention that the rest of the reference code can build on: row 0 of the
 * rotation points right in the image, row 1 down and row 2 along the view. Cameras are built from
 * eye, target and roll and checked for a proper rotation, for the eye at the centre and for exact
 * axes in simple poses. The fixed list of 26 search directions is checked here too.
 */
#include "reference/lookAtCamera.h"

#include "reference/searchDirections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace velloran {
namespace {

void expectOrthonormal(const Mat3d& m, const std::string& what) {
    // Rows must have length 1 and be perpendicular to each other. The determinant then tells a
    // rotation from a reflection, which passes the row test as well.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(dot(row(m, i), row(m, j)), i == j ? 1.0 : 0.0, 1e-15) << what;
    EXPECT_NEAR(determinant(m), 1.0, 1e-15) << what;
}

TEST(lookAtCamera, LooksAtTheTargetWithAProperRotation) {
    struct Case {
        std::string what;
        Vec3d eye;
        Vec3d target;
        double roll;
    };
    // The first two views run parallel to the y axis, where a cross product with +y vanishes and
    // another up vector is needed.
    const std::vector<Case> cases = {
        {"down the y axis", {0, 5, 0}, {0, 0, 0}, 0.0},
        {"up the y axis", {1, -5, 2}, {1, 3, 2}, 0.7},
        {"oblique", {3, 1, -2}, {0, 0.5, 1}, 0.0},
        {"rolled", {3, 1, -2}, {0, 0.5, 1}, std::numbers::pi / 2},
    };
    for (const Case& c : cases) {
        const PinholeCamera camera = lookAtCamera(c.eye, c.target, c.roll, 800);
        expectOrthonormal(camera.rotation, c.what);
        EXPECT_EQ(camera.focalPx, 800.0) << c.what;
        // Compared exactly: roll turns the image axes about the view direction and must leave the
        // direction itself untouched.
        EXPECT_EQ(row(camera.rotation, 2), normalized(c.target - c.eye)) << c.what;
        // The eye is the camera centre and the target lies straight ahead.
        EXPECT_LT(length(multiply(camera.rotation, c.eye) + camera.translation), 1e-14) << c.what;
        const Vec3d target = multiply(camera.rotation, c.target) + camera.translation;
        EXPECT_NEAR(target.x, 0.0, 1e-14) << c.what;
        EXPECT_NEAR(target.y, 0.0, 1e-14) << c.what;
        EXPECT_GT(target.z, 0.0) << c.what;
    }
}

TEST(lookAtCamera, TheUpVectorAndRollFixTheImageAxes) {
    // Looking down -z with +y up: right is +x, down is -y.
    const PinholeCamera level = lookAtCamera({0, 0, 5}, {0, 0, 0}, 0.0, 1);
    EXPECT_EQ(row(level.rotation, 0), (Vec3d{1, 0, 0}));
    EXPECT_EQ(row(level.rotation, 1), (Vec3d{0, -1, 0}));
    // A quarter roll turns the x axis onto the former down axis.
    const PinholeCamera rolled = lookAtCamera({0, 0, 5}, {0, 0, 0}, std::numbers::pi / 2, 1);
    // The rolled x axis is the level y axis (0, -1, 0), and the rolled y axis is the level x axis
    // negated. A tolerance is needed because the cosine of the rounded pi / 2 is not exactly 0.
    EXPECT_LT(length(row(rolled.rotation, 0) - Vec3d{0, -1, 0}), 1e-15);
    EXPECT_LT(length(row(rolled.rotation, 1) - Vec3d{-1, 0, 0}), 1e-15);
    // Straight down the y axis the up vector is +z.
    const PinholeCamera down = lookAtCamera({0, 5, 0}, {0, 0, 0}, 0.0, 1);
    // The cross product is (-1, 0, 0), so right in the image is -x for this view.
    EXPECT_EQ(row(down.rotation, 0), normalized(cross(Vec3d{0, -1, 0}, Vec3d{0, 0, 1})));
}

TEST(searchDirections, NeighboursOfACubeCellInTheirFixedOrder) {
    const std::array<Vec3d, 26>& directions = searchDirections();
    const double third = 1.0 / std::sqrt(3.0);
    const double half = 1.0 / std::sqrt(2.0);
    // The order is that of three nested loops from -1 to 1 with z fastest. Cell (i, j, k) has
    // index 9(i+1) + 3(j+1) + (k+1), less one after the skipped centre: (0, 0, 1) gives 14 and so
    // lands at 13.
    EXPECT_LT(length(directions[0] - Vec3d{-third, -third, -third}), 1e-15);
    EXPECT_LT(length(directions[1] - Vec3d{-half, -half, 0}), 1e-15);
    EXPECT_LT(length(directions[2] - Vec3d{-third, -third, third}), 1e-15);
    EXPECT_EQ(directions[12], (Vec3d{0, 0, -1})); // i = j = 0 skips (0, 0, 0)
    EXPECT_EQ(directions[13], (Vec3d{0, 0, 1}));
    EXPECT_LT(length(directions[25] - Vec3d{third, third, third}), 1e-15);
    for (std::size_t i = 0; i < directions.size(); ++i) {
        EXPECT_NEAR(length(directions[i]), 1.0, 1e-15) << i;
        // The closest neighbours are an edge and a corner direction such as (1, 1, 0) and (1, 1,
        // 1), about 0.61 apart once normalized, so 0.5 catches a duplicate without rejecting a
        // valid pair.
        for (std::size_t k = 0; k < i; ++k)
            EXPECT_GT(length(directions[i] - directions[k]), 0.5) << i << " " << k;
    }
}

} // namespace
} // namespace velloran
