#include "operators/plume/featherLevels.h"

#include "graph/GraphError.h"
#include "operators/plume/PlumeFeather.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Lists = std::vector<std::vector<uint32_t>>;

TEST(featherLevels, LevelIsOneAboveTheHighestUnder) {
    // 0 and 3 lie on nothing; 1 on 0; 2 on 1 and 3; 4 on 0 and 2.
    const Lists under{{}, {0}, {1, 3}, {}, {0, 2}};
    EXPECT_EQ(featherLevels(under), (Lists{{0, 3}, {1}, {2}, {4}}));
    EXPECT_EQ(featherLevels({}), Lists{});
}

TEST(featherLevels, RingIsAnError) {
    const Lists under{{2}, {0}, {1}, {}};
    try {
        featherLevels(under);
        FAIL() << "no error";
    } catch (const GraphError& e) {
        EXPECT_STREQ(e.what(), "Plume: the feathers' order goes round in a ring");
    }
}

TEST(ringGroups, NumbersGroupsInTheOrderTheyComplete) {
    // 0 -> 1 -> 2 -> 0 is one group; 3 -> 4, 4 alone; 5 alone.
    const Lists under{{1}, {2}, {0}, {4}, {}, {}};
    const std::vector<uint32_t> groups = ringGroups(under);
    EXPECT_EQ(groups, (std::vector<uint32_t>{0, 0, 0, 2, 1, 3}));
}

TEST(resolveRings, OrdersARingAlongTheGroupsDirection) {
    // Three overlapping feathers pointing along +x, in a ring: 0 on 1, 1 on 2, 2 on 0.
    std::vector<PlumeFeather> feathers(3);
    for (int k = 0; k < 3; ++k) {
        PlumeFeather& f = feathers[k];
        f.id = k;
        f.root = {0.1f * static_cast<float>(k), 0.0f, 0.0f};
        f.normal = {0.0f, 1.0f, 0.0f};
        f.along = {1.0f, 0.0f, 0.0f};
        f.side = {0.0f, 0.0f, 1.0f};
        f.length = 1.0f;
        f.boxCenter = f.root + Vec3f{0.5f, 0.0f, 0.0f};
        f.boxHalf = {0.5f, 0.1f, 0.1f};
    }
    const Lists neighbours{{1, 2}, {0, 2}, {0, 1}};
    Lists under{{1}, {2}, {0}};
    PlumeSettings settings;
    settings.autoDirection = true;
    resolveRings(feathers, neighbours, under, settings);
    // Against +x: the feather rooted farther back lies on top.
    EXPECT_EQ(under, (Lists{{1, 2}, {2}, {}}));
    EXPECT_EQ(featherLevels(under).size(), 3u);
}

} // namespace
} // namespace velloran
