/*
 * Checks that buildClearance derives its distances from one rounded scalp size, and that a scalp
 * without an extent gives an inactive clearance.
 */
#include "operators/interpolate/ScalpClearance.h"

#include "bumpScalp.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velloran {
namespace {

TEST(buildClearance, ScalesEveryDistanceToTheScalpsRoundedSize) {
    const ScalpClearance c = buildClearance(optest::bumpScalp());
    ASSERT_TRUE(c.active());
    // The box diagonal sqrt(201) rounded to an eighth of an octave; cells of 1/16.
    const float L = std::exp2(31.0f / 8.0f);
    // log2 of sqrt(201) is about 3.826, or 30.6 eighths, which rounds to 31 and makes L about
    // 14.67.
    EXPECT_FLOAT_EQ(c.clearanceMargin, L / 2048);
    EXPECT_FLOAT_EQ(c.clearanceEase, L / 32);
    EXPECT_FLOAT_EQ(c.clearanceMaxStep, L / 128);
    EXPECT_FLOAT_EQ(c.clearanceReach, L / 8);
    // The band is slightly wider than the reach, by a relative and an absolute part.
    EXPECT_FLOAT_EQ(c.clearanceBand, L / 8 * 1.001f + 1e-6f);
    EXPECT_FLOAT_EQ(c.sideLimit, 0.125f);
    ASSERT_TRUE(c.collider.field);
    EXPECT_FLOAT_EQ(c.collider.field->cellSize, 0.0625f);

    // Three equal points still form a triangle, but the box diagonal is zero and has no finite
    // log2 to round.
    const auto flat = std::make_shared<const ScalpMesh>(
        std::vector<Vec3f>(3, Vec3f{1, 1, 1}), std::vector<ScalpMesh::Triangle>{{0, 1, 2}});
    EXPECT_FALSE(buildClearance(flat).active()) << "a scalp of no size";
    EXPECT_FALSE(buildClearance(std::make_shared<const ScalpMesh>()).active());
    EXPECT_FALSE(buildClearance(nullptr).active());
}

} // namespace
} // namespace velloran
