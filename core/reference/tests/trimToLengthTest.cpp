/*
 * Checks cuts inside a segment, at a vertex, at zero and past the end, plus empty and single-point
 * input.
 */
#include "reference/trimToLength.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(TrimToLength, CutsAtTheLength) {
    const std::vector<Vec3f> ten = {{0, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(trimToLength(ten, 4.0f), (std::vector<Vec3f>{{0, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(trimToLength(ten, 0.0f), (std::vector<Vec3f>{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(trimToLength(ten, 12.0f), ten);
    const std::vector<Vec3f> bend = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {2, 3, 4}};
    // The first segment uses 2 of the 3.5, so 1.5 remains for the second, which is 3 long.
    EXPECT_EQ(trimToLength(bend, 3.5f), (std::vector<Vec3f>{{0, 0, 0}, {2, 0, 0}, {2, 1.5f, 0}}));
    EXPECT_EQ(trimToLength(bend, 5.0f), (std::vector<Vec3f>{{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}));
    EXPECT_TRUE(trimToLength({}, 1.0f).empty());
    EXPECT_EQ(trimToLength({{1, 2, 3}}, 1.0f), (std::vector<Vec3f>{{1, 2, 3}}));
}

} // namespace
} // namespace velloran
