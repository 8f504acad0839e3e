/*
 * Checks how a clump of strands is divided into depth layers and then into side by side groups
 * within each layer. A synthetic clump with known depths and bunches goes through splitClump, and
 * the tests look at the number of groups per layer, which strands share a group and that no strand
 * is lost or repeated. Whole clumps, NaN positions and calls from several threads are covered as
 * well. The index of a strand encodes its depth and bunch, so the tests can tell from the number
 * alone where it belongs.
 */
#include "cards/splitClump.h"

#include "cardFixtures.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace velloran {
namespace {

// 24 strands along +z, alternately 0.01 (inner) and 0.03 (outer) above the plane, their roots
// in two bunches across x.
StrandSet layeredClump() {
    // Even indices are inner and odd ones outer, while i / 2 alternates the bunch: strands 0 and 1
    // sit at x = -0.05, 2 and 3 at 0.05. The offset from i / 4 reaches at most 0.01, well under
    // the 0.1 between bunches, so the bunches never overlap.
    StrandSet set;
    for (int i = 0; i < 24; ++i) {
        const float bunch = (i / 2) % 2 == 0 ? -0.05f : 0.05f;
        const float x = bunch + 0.002f * static_cast<float>(i / 4);
        const float y = i % 2 == 0 ? 0.01f : 0.03f;
        fixtures::addStraightStrand(set, {x, y, 0.0f}, {x, y, 1.0f}, 0.004f);
    }
    return set;
}

// The table grows to the highest layer seen, so a layer without groups below it shows as 0 and the
// groups may come in any order.
std::vector<std::size_t> groupsPerLayer(const std::vector<ClumpSubGroup>& groups) {
    std::vector<std::size_t> counts;
    for (const ClumpSubGroup& g : groups) {
        if (counts.size() <= static_cast<std::size_t>(g.layer))
            counts.resize(static_cast<std::size_t>(g.layer) + 1, 0);
        ++counts[static_cast<std::size_t>(g.layer)];
    }
    return counts;
}

TEST(SplitClump, SplitsLayersIntoSubGroups) {
    const StrandSet clump = layeredClump();
    const auto scalp = fixtures::planeScalp();
    struct Case {
        int subCards;
        int layers;
        std::vector<std::size_t> perLayer;
    };
    // The layers are limited to the number of sub-cards, and to three. What does not divide evenly
    // goes to the outer layers: 5 cards over 3 layers give 1, 2 and 2. Asking for 2 cards in 3
    // layers gives two layers of one, and 9 cards in 5 layers give three layers of three.
    const Case cases[] = {{3, 2, {1, 2}}, {2, 3, {1, 1}}, {5, 3, {1, 2, 2}},
                          {2, 1, {2}},    {1, 2, {1}},    {9, 5, {3, 3, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subCards << " x " << c.layers);
        const std::vector<ClumpSubGroup> groups =
            splitClump(clump, fixtures::allStrands(clump), scalp.get(), c.subCards, c.layers);
        EXPECT_EQ(groupsPerLayer(groups), c.perLayer);
        std::vector<uint64_t> all;
        for (const ClumpSubGroup& g : groups) {
            EXPECT_TRUE(std::is_sorted(g.strands.begin(), g.strands.end()));
            all.insert(all.end(), g.strands.begin(), g.strands.end());
        }
        // Groups follow layer and bunch rather than index, so the joined list needs sorting before
        // it can match the full list. Equality then rules out both missing and repeated strands.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, fixtures::allStrands(clump)) << "every strand once";
    }
}

TEST(SplitClump, InnerLayerHoldsTheDeeperStrandsAndGroupsLieTogether) {
    const StrandSet clump = layeredClump();
    const auto scalp = fixtures::planeScalp();
    // Two cards over two layers leave one group per layer, so this split depends on depth alone.
    const std::vector<ClumpSubGroup> layers =
        splitClump(clump, fixtures::allStrands(clump), scalp.get(), 2, 2);
    ASSERT_EQ(layers.size(), 2u);
    for (uint64_t s : layers[0].strands)
        EXPECT_EQ(s % 2, 0u) << "inner strands are the lower ones";
    EXPECT_EQ(layers[1].layer, 1);

    // With a single layer depth plays no part, and the two groups must fall along the bunches.
    const std::vector<ClumpSubGroup> bunches =
        splitClump(clump, fixtures::allStrands(clump), scalp.get(), 2, 1);
    ASSERT_EQ(bunches.size(), 2u);
    for (const ClumpSubGroup& g : bunches) {
        ASSERT_FALSE(g.strands.empty());
        // This repeats the bunch formula of layeredClump; the first strand of the group sets the
        // bunch the rest must match.
        const int bunch = (g.strands.front() / 2) % 2;
        for (uint64_t s : g.strands)
            EXPECT_EQ(static_cast<int>((s / 2) % 2), bunch) << s;
    }
}

// One sub-card or fewer returns the strands as a single group in layer 0, in the order given. The
// list is deliberately unsorted, since the groups of a real split come back ascending. No scalp is
// needed for this.
TEST(SplitClump, SmallRequestsKeepTheClumpWhole) {
    const StrandSet clump = layeredClump();
    const std::vector<uint64_t> order{5, 1, 3};
    for (int subCards : {1, 0, -3}) {
        const std::vector<ClumpSubGroup> groups = splitClump(clump, order, nullptr, subCards, 1);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].strands, order);
        EXPECT_EQ(groups[0].layer, 0);
    }
}

TEST(SplitClump, NotANumberDepthsStillPlaceEveryStrandOnce) {
    StrandSet clump = layeredClump();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // This becomes strand 24, after the 24 of the clump. NaN compares false with everything, so
    // sorting on plain depth comparisons would have no consistent order.
    fixtures::addStraightStrand(clump, {0.0f, nan, 0.0f}, {0.0f, nan, 1.0f}, 0.004f);
    const std::vector<ClumpSubGroup> groups =
        splitClump(clump, fixtures::allStrands(clump), nullptr, 3, 3);
    std::vector<uint64_t> all;
    for (const ClumpSubGroup& g : groups)
        all.insert(all.end(), g.strands.begin(), g.strands.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, fixtures::allStrands(clump));
    EXPECT_EQ(groupsPerLayer(groups).size(), 3u);
    EXPECT_EQ(groups.back().layer, 2);
    // Three cards in three layers give one group each, so the last group is the outermost layer.
    // As 24 is the highest index, it ends an ascending group exactly when that group contains it.
    EXPECT_EQ(groups.back().strands.back(), 24u) << "NaN sorts outermost";
}

TEST(ConcurrentSplitClump, TasksGiveTheSerialSubGroups) {
    const StrandSet clump = layeredClump();
    const auto scalp = fixtures::planeScalp();
    // Sub-cards run from 2 to 5 and layers from 1 to 3. Since 4 and 3 have no common factor, the
    // 12 values of i meet each pairing once.
    const auto split = [&](std::size_t i) {
        return splitClump(clump, fixtures::allStrands(clump), scalp.get(),
                          static_cast<int>(2 + i % 4), static_cast<int>(1 + i % 3));
    };
    std::vector<std::vector<ClumpSubGroup>> serial(12);
    for (std::size_t i = 0; i < serial.size(); ++i)
        serial[i] = split(i);
    for (std::size_t threads : {1u, 0u}) {
        setThreadCount(threads);
        std::vector<std::vector<ClumpSubGroup>> parallel(serial.size());
        // Each task writes only its own element of a vector sized beforehand, so the tasks need no
        // lock.
        parallelFor(0, parallel.size(), [&](std::size_t i) { parallel[i] = split(i); });
        for (std::size_t i = 0; i < serial.size(); ++i) {
            ASSERT_EQ(parallel[i].size(), serial[i].size()) << i;
            for (std::size_t g = 0; g < serial[i].size(); ++g) {
                EXPECT_EQ(parallel[i][g].strands, serial[i][g].strands) << i << ", " << g;
                EXPECT_EQ(parallel[i][g].layer, serial[i][g].layer) << i << ", " << g;
            }
        }
    }
    setThreadCount(0);
}

} // namespace
} // namespace velloran
