/*
 * Checks the blending of sample values at query points by inverse squared distance over the four
 * nearest samples, and the choice of points that stand for a scalp at rest.
 */
#include "mesh/inverseDistanceValues.h"

#include "mesh/ScalpMesh.h"
#include "mesh/scalpRestPoints.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

TEST(InverseDistanceValues, BlendsTheNearestSamples) {
    const std::vector<Vec3f> two = {{0, 0, 0}, {2, 0, 0}};
    const std::vector<float> values = {0.0f, 1.0f};
    const std::vector<float> blended =
        inverseDistanceValues(two, values, {{1, 0, 0}, {2, 0, 0}, {0, 5e-7f, 0}, {0.5f, 0, 0}});
    // Equal distances give the plain mean. The next two queries lie on or within 5e-7 of a sample
    // and must return its value exactly; blending the third would leave a tiny non-zero part of
    // the other sample.
    EXPECT_FLOAT_EQ(blended[0], 0.5f);
    EXPECT_EQ(blended[1], 1.0f);
    EXPECT_EQ(blended[2], 0.0f);
    // Weights 1/0.25 and 1/2.25: 4 / (4 + 0.444) of the first.
    EXPECT_NEAR(blended[3], (1.0f / 2.25f) / (4.0f + 1.0f / 2.25f), 1e-6f);
    EXPECT_EQ(inverseDistanceValues({{0, 0, 0}}, {3.0f}, {{9, 9, 9}}), std::vector<float>{3.0f});
    // Without samples the result is 0.
    EXPECT_EQ(inverseDistanceValues({}, {}, {{1, 1, 1}}), std::vector<float>{0.0f});
}

TEST(InverseDistanceValues, OnlyTheFourNearestCount) {
    const std::vector<Vec3f> samples = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {9, 0, 0}};
    const std::vector<float> values = {1, 1, 1, 1, 100};
    // The fifth sample, at distance 9, would lift the result to about 1.3 if it counted.
    EXPECT_FLOAT_EQ(inverseDistanceValues(samples, values, {{0, 0, 0}})[0], 1.0f);
}

TEST(ScalpRestPoints, RestPointsWhenPresentElsePoints) {
    ScalpMesh scalp({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_EQ(scalpRestPoints(scalp), scalp.points());
    const std::vector<Vec3f> rest = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    scalp.setRestPoints(rest);
    EXPECT_EQ(scalpRestPoints(scalp), rest);
}

} // namespace
} // namespace velloran
