/*
 * Checks how markRegionRoots folds each root's state and region number into one flag per region
 * plus a slot for roots outside, and that the number of threads doesn't affect the flags.
 */
#include "operators/interpolate/markRegionRoots.h"

#include "operatorFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(markRegionRoots, FlagsTheRegionsHoldingRootsWithPoints) {
    struct Case {
        const char* name;
        std::vector<uint8_t> states;
        std::vector<int32_t> regions;
        std::vector<uint8_t> flags;
        bool outsideActive;
    };
    // Flags sit at region + 1, so 3 regions give 4 entries: region 2 sets flags[3] and region -1
    // sets flags[0]. Without region data the roots count as outside.
    const Case cases[] = {
        {"regions 0 and 2", {2, 1, 2}, {0, 2, 0}, {0, 1, 0, 1}, false},
        {"a pointless root marks nothing", {0, 2}, {1, 0}, {0, 1, 0, 0}, false},
        {"outside, inactive", {1, 2}, {-1, 1}, {1, 0, 1, 0}, false},
        {"outside, active", {2}, {-1}, {1, 0, 0, 0}, true},
        {"no region data", {1, 2}, {}, {1, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const RegionPresence presence = markRegionRoots(c.states, c.regions, 3);
        EXPECT_EQ(presence.holdsRoots, c.flags) << c.name;
        EXPECT_EQ(presence.outsideActive, c.outsideActive) << c.name;
    }
}

TEST(markRegionRoots, GivesTheSameFlagsOnOneThreadAndOnThePool) {
    std::vector<uint8_t> states(50000, 1);
    std::vector<int32_t> regions(50000, 0);
    // The lone state 2 lies in region 4, and the root outside has state 1, so outsideActive stays
    // false.
    regions[43210] = 4;
    states[43210] = 2;
    regions[777] = -1;
    RegionPresence alone;
    {
        optest::ThreadCountScope threads(1);
        alone = markRegionRoots(states, regions, 5);
    }
    const RegionPresence pooled = markRegionRoots(states, regions, 5);
    EXPECT_EQ(pooled.holdsRoots, (std::vector<uint8_t>{1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(pooled.holdsRoots, alone.holdsRoots);
    EXPECT_FALSE(pooled.outsideActive);
}

} // namespace
} // namespace velloran
