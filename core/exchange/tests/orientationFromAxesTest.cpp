/*
 * Checks that orientationFromAxes splits three scaled axes into a quaternion, w first, and one
 * scale per axis. One test compares results for hand-picked axes, including a zero and a NaN axis.
 * The other builds axes from known rotations and checks that the resulting quaternion turns the
 * unit axes onto them again.
 */
#include "exchange/orientationFromAxes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

using Quat = std::array<float, 4>;

// Rotates v by the unit quaternion q (w, x, y, z).
Vec3f rotated(const Quat& q, const Vec3f& v) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    // t is twice the cross product of q's vector part with v. The return value is v + w t plus the
    // cross product of the vector part with t, which holds only for a unit q.
    const Vec3f t{2 * (y * v.z - z * v.y), 2 * (z * v.x - x * v.z), 2 * (x * v.y - y * v.x)};
    return {v.x + w * t.x + (y * t.z - z * t.y), v.y + w * t.y + (z * t.x - x * t.z),
            v.z + w * t.z + (x * t.y - y * t.x)};
}

void expectNear(const Vec3f& a, const Vec3f& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(OrientationFromAxes, AxesGiveRotationAndScale) {
    const float nan = std::nanf("");
    // In the zero-axis case 0.8660254 is sqrt(1 + 0 + 1 + 1) / 2, the usual w from the matrix
    // diagonal, so that quaternion is not of unit length. A NaN axis gets scale 1, but NaN reaches
    // all four quaternion components.
    const struct {
        Vec3f x, y, z;
        Quat orientation;
        Vec3f scale;
    } cases[] = {
        {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {1, 0, 0, 0}, {2, 3, 4}},
        {{0, 0, 0}, {0, 3, 0}, {0, 0, 1}, {0.8660254f, 0, 0, 0}, {1, 3, 1}}, // no length: scale 1
        {{nan, nan, nan}, {0, 1, 0}, {0, 0, 1}, {nan, nan, nan, nan}, {1, 1, 1}},
        {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1, 0}, {1, 1, 1}}, // half turn about Y
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 1, 0, 0}, {1, 1, 1}}, // about X
        {{-1, 0, 0}, {0, -2, 0}, {0, 0, 1}, {0, 0, 0, 1}, {1, 2, 1}}, // about Z
    };
    for (const auto& c : cases) {
        const OrientationScale result = orientationFromAxes(c.x, c.y, c.z);
        EXPECT_EQ(result.scale, c.scale);
        for (int k = 0; k < 4; ++k) {
            // NaN compares unequal to everything, itself included, so it needs a check of its own.
            if (std::isnan(c.orientation[k]))
                EXPECT_TRUE(std::isnan(result.orientation[k])) << k;
            else
                EXPECT_FLOAT_EQ(result.orientation[k], c.orientation[k]) << k;
        }
    }
}

// Hamilton product with w first; rotating by product(a, b) applies b and then a.
Quat product(const Quat& a, const Quat& b) {
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

TEST(OrientationFromAxes, TheRotationCarriesTheUnitAxesOntoTheGivenOnes) {
    // A turn of 0.7 about (1, 2, 3), alone and followed by half turns about X, Y and Z, so that
    // every branch is taken; the axes are scaled by 0.5, 2 and 3.
    const float half = 0.35f, n = std::sqrt(14.0f);
    // sqrt(14) is the length of (1, 2, 3). Dividing by it makes the axis, and so the quaternion,
    // unit length, as rotated() requires.
    const Quat turn{std::cos(half), std::sin(half) / n, 2 * std::sin(half) / n,
                    3 * std::sin(half) / n};
    const Vec3f units[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Vec3f scale{0.5f, 2, 3};
    for (const Quat& halfTurn :
         {Quat{1, 0, 0, 0}, Quat{0, 1, 0, 0}, Quat{0, 0, 1, 0}, Quat{0, 0, 0, 1}}) {
        const Quat q = product(turn, halfTurn);
        const Vec3f x = rotated(q, units[0]) * scale.x;
        const Vec3f y = rotated(q, units[1]) * scale.y;
        const Vec3f z = rotated(q, units[2]) * scale.z;
        const OrientationScale result = orientationFromAxes(x, y, z);
        expectNear(result.scale, scale, "scale");
        // The quaternions are not compared directly, because q and -q are the same rotation.
        // Multiplying by 1 / scale takes the length back out of the given axis first.
        expectNear(rotated(result.orientation, units[0]), x * (1 / scale.x), "x axis");
        expectNear(rotated(result.orientation, units[1]), y * (1 / scale.y), "y axis");
        expectNear(rotated(result.orientation, units[2]), z * (1 / scale.z), "z axis");
    }
}

} // namespace
} // namespace velloran
