/*
 * Scales strands about their first point to a target length, in both forms of scaleToLength: one
 * for an array of points and one for separate coordinate arrays with their segment lengths. The
 * same table runs through both, so they must agree on the cap and on targets that are ignored.
 */
#include "operators/interpolate/scaleToLength.h"

#include "operators/interpolate/resampleSoA.h"
#include "strands/Polyline.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velloran {
namespace {

struct ScaleCase {
    const char* name;
    float target;
    float expectedLength;
};

// A strand of length 2 from (1, 1, 1) along x.
std::vector<Vec3f> strandOfLengthTwo() { return {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}; }

// The factor is the target over the current length of 2, capped at 2: target 3 scales by 1.5,
// while target 10 stops at length 4. A target of 0 or NaN leaves the strand as it is.
TEST(scaleToLength, ScalesAboutTheFirstPointAndNeverMoreThanDoubles) {
    const ScaleCase cases[] = {{"shorter", 1.0f, 1.0f},
                               {"longer", 3.0f, 3.0f},
                               {"capped at twice", 10.0f, 4.0f},
                               {"no target", 0.0f, 2.0f},
                               {"NaN target", std::numeric_limits<float>::quiet_NaN(), 2.0f}};
    for (const ScaleCase& c : cases) {
        std::vector<Vec3f> points = strandOfLengthTwo();
        scaleToLength(points.data(), points.size(), c.target);
        EXPECT_EQ(points[0], (Vec3f{1, 1, 1})) << c.name;
        EXPECT_FLOAT_EQ(polylineLength(points.data(), points.size()), c.expectedLength) << c.name;

        std::vector<float> x{1, 2, 3}, y{1, 1, 1}, z{1, 1, 1}, lengths(3);
        // This form works from the lengths it is handed, so they must be filled in beforehand; it
        // also updates them to the scaled strand, which the last check of the loop relies on.
        segmentLengths(x.data(), y.data(), z.data(), 3, lengths.data());
        scaleToLength(x.data(), y.data(), z.data(), lengths.data(), 3, c.target);
        EXPECT_EQ(x[0], 1.0f) << c.name;
        EXPECT_FLOAT_EQ(x[2] - x[0], c.expectedLength) << c.name;
        EXPECT_FLOAT_EQ(lengths[1] + lengths[2], c.expectedLength) << c.name << ": lengths redone";
    }
}

// Neither strand has a length to scale from: dividing the target 5 by 0 would turn the coordinates
// into infinities or NaN.
TEST(scaleToLength, LeavesZeroLengthAndSinglePointStrandsAlone) {
    std::vector<Vec3f> still{{1, 2, 3}, {1, 2, 3}};
    scaleToLength(still.data(), still.size(), 5.0f);
    EXPECT_EQ(still[1], (Vec3f{1, 2, 3}));
    std::vector<float> x{4}, y{5}, z{6}, lengths{0};
    scaleToLength(x.data(), y.data(), z.data(), lengths.data(), 1, 5.0f);
    EXPECT_EQ(x[0], 4.0f);
}

} // namespace
} // namespace velloran
