/*
 * Checks how an operator's parameters become the numbers a guide search runs with: how many guides
 * a root keeps and how many it examines first. One test sends a table of parameter sets through
 * interpolateBindSettings; the other hands a finished result to forGuideCount with fewer guides.
 * No guide or strand is built, as a count and a pointer to parts are enough.
 */
#include "operators/interpolate/InterpolateBindSettings.h"

#include "graph/ParamSet.h"
#include "guides/PartLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace velloran {
namespace {

TEST(InterpolateBindSettings, CountsKeptAndExaminedGuidesByTheRule) {
    const PartLines parts;
    struct Case {
        const char* what;
        long long neighbors;
        std::size_t guides;
        bool respectParts;
        bool followSurface;
        bool scalp;
        uint64_t kept;
        uint64_t candidates;
    };
    // Where the guide count does not cap them, the candidates fit 4 * neighbors + 2: 3 gives 14
    // and 16 gives 66. One neighbor gives 8 rather than 6, or just 1 when neither parts nor the
    // surface applies.
    const std::vector<Case> cases = {
        {"one guide alone", 1, 100, false, false, true, 1, 1},
        {"one guide within parts", 1, 100, true, false, false, 1, 8},
        {"one guide along the surface", 1, 100, false, true, true, 1, 8},
        {"followSurface needs the scalp", 1, 100, false, true, false, 1, 1},
        {"three", 3, 100, true, true, true, 3, 14},
        {"sixteen: the most candidates", 16, 1000, true, true, true, 16, 66},
        {"fewer guides than neighbors", 5, 4, true, true, true, 4, 4},
        {"fewer guides than candidates", 3, 10, true, true, true, 3, 10},
    };
    for (const Case& c : cases) {
        ParamSet params;
        params.set("neighbors", c.neighbors);
        params.set("respectParts", c.respectParts);
        params.set("followSurface", c.followSurface);
        params.set("limitDistance", 2.5);
        params.set("reach", 2.0);
        params.set("power", 3.0);
        const InterpolateBindSettings s =
            interpolateBindSettings(params, c.guides, &parts, c.scalp);
        EXPECT_EQ(s.neighbors, c.neighbors) << c.what;
        EXPECT_EQ(s.single, c.neighbors == 1) << c.what;
        EXPECT_EQ(s.kept, c.kept) << c.what;
        EXPECT_EQ(s.candidates, c.candidates) << c.what;
        EXPECT_EQ(s.parts, c.respectParts ? &parts : nullptr) << c.what;
        EXPECT_EQ(s.followSurface, c.followSurface && c.scalp) << c.what;
        // limitDistance counts here only while the surface is followed; without a scalp the limit
        // is 0 even though 2.5 was set.
        EXPECT_EQ(s.surfaceLimit, s.followSurface ? 2.5f : 0.0f) << c.what;
        EXPECT_EQ(s.reach, 2.0f) << c.what;
        EXPECT_EQ(s.power, 3.0f) << c.what;
    }
}

TEST(InterpolateBindSettings, RecountsForARegionsFewerGuides) {
    ParamSet params;
    params.set("neighbors", 4LL);
    const InterpolateBindSettings all = interpolateBindSettings(params, 500, nullptr, false);
    EXPECT_EQ(all.candidates, 18u);
    // Four neighbors ask for 18 candidates. Six guides cap that at 6 but still cover the 4 to
    // keep.
    const InterpolateBindSettings region = forGuideCount(all, 6);
    EXPECT_EQ(region.kept, 4u);
    EXPECT_EQ(region.candidates, 6u);
    EXPECT_EQ(region.neighbors, 4);
}

} // namespace
} // namespace velloran
