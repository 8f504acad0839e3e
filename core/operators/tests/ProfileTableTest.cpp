/*
 * Checks ProfileTable, which holds ramp values for the point count that all strands share, or
 * reads the ramp directly when the counts differ.
 */
#include "operators/ProfileTable.h"

#include "operatorFixtures.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

Ramp rising() {
    Ramp ramp;
    ramp.keys = {{0.0f, 0.2f}, {1.0f, 0.9f}};
    return ramp;
}

TEST(ProfileTable, BakesTheCommonCountAndReadsTheRampForOthers) {
    const Ramp ramp = rising();
    const ProfileTable uniform(ramp, *optest::wavyStrands(3, 5));
    EXPECT_EQ(uniform.count(), 5u);
    const ProfileTable mixed(ramp, *optest::wavyStrands({5, 3, 1}));
    // No common count, so nothing is baked.
    EXPECT_EQ(mixed.count(), 0u);
    for (uint64_t i = 0; i < 5; ++i) {
        const float expected = ramp.evaluate(static_cast<float>(i) / 4.0f);
        EXPECT_EQ(uniform.at(i, 5), expected) << "baked point " << i;
        EXPECT_EQ(mixed.at(i, 5), expected) << "evaluated point " << i;
    }
    // Point 1 of 3 lies at 1/2, while entry 1 of the baked five lies at 1/4.
    EXPECT_EQ(uniform.at(1, 3), ramp.evaluate(0.5f)) << "a strand of another count";
    EXPECT_EQ(mixed.at(0, 1), ramp.evaluate(0.0f)) << "a strand of one point";
    EXPECT_EQ(ProfileTable(ramp, *optest::wavyStrands(2, 1)).at(0, 1), ramp.evaluate(0.0f));
}

} // namespace
} // namespace velloran
