/*
 * Checks sampling between pixel centres, which lie at half coordinates, and refusal outside the
 * grid. Vectors hold the doubled angle, so (-1, 0) stands for 90 degrees.
 */
#include "reference/OrientationField.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velloran {
namespace {

TEST(OrientationField, SampleInsideTheGridOnly) {
    OrientationField field = zeroOrientationField(4, 3);
    // Orientation 90 degrees (doubled: 180) at full confidence in the last column.
    for (int y = 0; y < 3; ++y)
        field.vectors[2 * static_cast<std::size_t>(y * 4 + 3)] = -1.0f;
    float dx = 0.0f, dy = 0.0f, c = 0.0f;
    EXPECT_FALSE(field.sample(4.0f, 1.0f, dx, dy, c));
    EXPECT_FALSE(field.sample(-0.01f, 1.0f, dx, dy, c));
    EXPECT_FALSE(field.sample(1.0f, 3.0f, dx, dy, c));
    // Beyond the last centre at 3.5 the border column's value holds.
    ASSERT_TRUE(field.sample(3.99f, 1.5f, dx, dy, c));
    EXPECT_NEAR(dx, 0.0f, 1e-6);
    EXPECT_NEAR(dy, 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(c, 1.0f);
    // A zero vector has no direction, so (1, 0) is returned with confidence 0.
    ASSERT_TRUE(field.sample(0.5f, 0.5f, dx, dy, c));
    EXPECT_EQ(dx, 1.0f);
    EXPECT_EQ(dy, 0.0f);
    EXPECT_EQ(c, 0.0f);
    // 3.0 lies midway between the centres 2.5 and 3.5, whose vectors (0, 0) and (-1, 0) average to
    // length 0.5.
    ASSERT_TRUE(field.sample(3.0f, 1.5f, dx, dy, c)); // halfway: half the vector
    EXPECT_FLOAT_EQ(c, 0.5f);
}

TEST(OrientationField, EmptyFieldNeverSamples) {
    float dx = 0.0f, dy = 0.0f, c = 0.0f;
    EXPECT_FALSE(OrientationField{}.sample(0.0f, 0.0f, dx, dy, c));
}

} // namespace
} // namespace velloran
