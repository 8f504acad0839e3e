/*
 * Builds matrices from a known rotation and known scale factors and checks that polarRotation
 * finds both again, or returns false and writes nothing when the matrix is mirrored, collapsed or
 * not finite.
 */
#include "mesh/polarRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace velloran {
namespace {

Mat3f scaled(const Mat3f& a, float x, float y, float z) {
    // Multiplying on the right scales the columns of a, so the stretch comes before the rotation
    // and the rotation to be found is still a.
    return a * Mat3f::fromColumns({x, 0, 0}, {0, y, 0}, {0, 0, z});
}

TEST(PolarRotation, SplitsRotationAndScale) {
    const float c = std::cos(0.8f), s = std::sin(0.8f);
    // 0.8 rad about z, then 0.3 rad about x.
    const Mat3f rz = Mat3f::fromColumns({c, s, 0}, {-s, c, 0}, {0, 0, 1});
    const float c2 = std::cos(0.3f), s2 = std::sin(0.3f);
    const Mat3f rx = Mat3f::fromColumns({1, 0, 0}, {0, c2, s2}, {0, -s2, c2});
    const Mat3f turn = rx * rz;
    struct Case {
        Mat3f m;
        Mat3f rotation;
        float scale;
    };
    // Unequal factors come back as their geometric mean: 1, 2 and 4 give the cube root of 8, which
    // is 2.
    const std::vector<Case> cases = {
        {Mat3f{}, Mat3f{}, 1.0f},
        {scaled(turn, 2, 2, 2), turn, 2.0f},
        {scaled(turn, 1, 2, 4), turn, 2.0f},
    };
    for (const Case& k : cases) {
        Mat3f rotation;
        float scale = 0.0f;
        ASSERT_TRUE(polarRotation(k.m, rotation, scale));
        EXPECT_NEAR(scale, k.scale, 1e-5f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(rotation.m[i][j], k.rotation.m[i][j], 1e-5f) << i << ", " << j;
    }
}

TEST(PolarRotation, RefusesMirrorsCollapsesAndNonFiniteMatrices) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mat3f withNan;
    withNan.m[1][2] = nan;
    const std::vector<Mat3f> cases = {
        scaled(Mat3f{}, 1, 1, -1),
        scaled(Mat3f{}, 1, 0, 1),
        Mat3f::fromColumns({1, 1, 1}, {1, 1, 1}, {2, 0, 1}),
        scaled(Mat3f{}, inf, 1, 1),
        withNan,
    };
    for (const Mat3f& m : cases) {
        // Start values that differ from a real result show that a refusal leaves both outputs
        // alone.
        Mat3f rotation = scaled(Mat3f{}, 7, 7, 7);
        float scale = 7.0f;
        EXPECT_FALSE(polarRotation(m, rotation, scale));
        EXPECT_EQ(scale, 7.0f);
        EXPECT_EQ(rotation, scaled(Mat3f{}, 7, 7, 7));
    }
}

} // namespace
} // namespace velloran
