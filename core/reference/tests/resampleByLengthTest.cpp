/*
 * Checks that a polyline is resampled to points evenly spaced along its length, and what comes
 * back when that is impossible.
 */
#include "reference/resampleByLength.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(ResampleByLength, EvenArcLengths) {
    // Length 8 over 5 points gives steps of 8 / 4 = 2.
    const std::vector<Vec3f> out = resampleByLength({{0, 0, 0}, {8, 0, 0}}, 5);
    EXPECT_EQ(out, (std::vector<Vec3f>{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}}));
    // A zero-length segment in the middle is stepped over.
    const std::vector<Vec3f> bend =
        resampleByLength({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 3);
    // Length 4 over 3 points puts the middle one at 2, right on the repeated vertex, where
    // dividing by the segment's length would be 0 / 0.
    ASSERT_EQ(bend.size(), 3u);
    EXPECT_EQ(bend[0], (Vec3f{0, 0, 0}));
    EXPECT_EQ(bend[1], (Vec3f{2, 0, 0}));
    EXPECT_NEAR(bend[2].y, 2.0f, 1e-6);
}

TEST(ResampleByLength, CopiesWhatItCannotResample) {
    const std::vector<Vec3f> one = {{1, 2, 3}};
    EXPECT_EQ(resampleByLength(one, 5), one);
    const std::vector<Vec3f> two = {{0, 0, 0}, {1, 0, 0}};
    // A count below 2 returns the input, so the result can be longer than asked for.
    EXPECT_EQ(resampleByLength(two, 1), two);
    // A line without length still gives the requested count.
    EXPECT_EQ(resampleByLength({{1, 1, 1}, {1, 1, 1}}, 3),
              (std::vector<Vec3f>{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}));
}

} // namespace
} // namespace velloran
