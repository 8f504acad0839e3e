/*
 * Checks how a list of feather layers, which may hold null entries, is reduced to a map from group
 * id to name and to one flag telling whether it holds any rachis sample.
 */
#include "exchange/featherLayerNames.h"

#include "strands/FeatherLayer.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using Layers = std::vector<std::shared_ptr<const FeatherLayer>>;

std::shared_ptr<const FeatherLayer> layer(int32_t id, std::string name, std::size_t samples = 0) {
    auto l = std::make_shared<FeatherLayer>();
    l->groupId = id;
    l->groupName = std::move(name);
    l->rachisSamples.resize(samples);
    return l;
}

TEST(FeatherLayerNames, FirstLayerOfAnIdWins) {
    const Layers layers = {nullptr,        layer(2, "wing"), layer(2, "tail"), layer(0, "body"),
                           layer(-1, "x"), layer(3, ""),     layer(4, "crest")};
    // Id 2 keeps "wing" because "tail" comes later. The null entry, ids 0 and -1, and id 3 with
    // its empty name are left out.
    const std::map<int32_t, std::string> expected = {{2, "wing"}, {4, "crest"}};
    EXPECT_EQ(featherLayerNames(layers), expected);
    EXPECT_TRUE(featherLayerNames({}).empty());
}

TEST(FeatherLayerNames, AnyPointsNeedsOneTubePoint) {
    struct Case {
        Layers layers;
        bool any;
    };
    // Null and sample-free layers do not end the search. In the last case the one sample counts
    // although its layer has id 0 and no name.
    const std::vector<Case> cases = {
        {{}, false},
        {{nullptr}, false},
        {{layer(1, "a"), layer(2, "b")}, false},
        {{nullptr, layer(1, "a"), layer(0, "", 1)}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anyFeatherLayerPoints(c.layers), c.any) << c.layers.size();
}

} // namespace
} // namespace velloran
