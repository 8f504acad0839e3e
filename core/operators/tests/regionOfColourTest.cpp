/*
 * Checks that a colour maps to the index of a nearby region colour, or of the nearer end of a
 * segment between two region colours, and to -1 when nothing is near enough.
 */
#include "operators/interpolate/regionOfColour.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace velloran {
namespace {

TEST(regionOfColour, JoinsTheNearerRegionWithinTheToleranceOfAColourOrASegment) {
    const std::vector<Vec3f> regions = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
    struct Case {
        const char* what;
        Vec3f colour;
        int32_t region;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // {0, 0.09, 0.96} is about 0.0985 from blue, just inside the tolerance. {0.5, 0.09, 0.5} is
    // far from both ends but 0.09 from the red-blue segment; red and blue are equally near, so the
    // lower index wins.
    const std::vector<Case> cases = {
        {"exactly a region colour", {0.0f, 0.0f, 1.0f}, 1},
        {"within 0.1 of one", {0.0f, 0.09f, 0.96f}, 1},
        {"halfway on the red-blue segment, a little nearer red", {0.51f, 0.0f, 0.49f}, 0},
        {"halfway, a little nearer blue", {0.49f, 0.0f, 0.51f}, 1},
        {"just off the segment", {0.5f, 0.09f, 0.5f}, 0},
        {"far from every colour and segment", {1.0f, 1.0f, 1.0f}, -1},
        {"a NaN red", {nan, 0.0f, 0.0f}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(regionOfColour(regions, c.colour), c.region) << c.what;
    EXPECT_EQ(regionOfColour({}, Vec3f{1.0f, 0.0f, 0.0f}), -1) << "without regions";
}

TEST(regionOfColour, TakesTheFirstOfTwoEquallyNearColours) {
    const std::vector<Vec3f> regions = {{0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}};
    // 0.05 is midway between the two colours.
    EXPECT_EQ(regionOfColour(regions, Vec3f{0.05f, 0.0f, 0.0f}), 0);
}

} // namespace
} // namespace velloran
