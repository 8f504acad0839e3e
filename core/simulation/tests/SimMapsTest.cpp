/*
 * Checks that makeSimMaps turns mapped parameters into one value per guide point, gives null when
 * it has no map or no guides, and that the hash of the result tells different maps apart.
 */
#include "simulation/SimMaps.h"

#include "graph/ParamSet.h"
#include "guides/GuideSet.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

GuideSet twoGuides() {
    GuideSet guides;
    guides.addGuide(1, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    guides.addGuide(2, {{1, 0, 0}, {1, 1, 0}});
    guides.guides[0].attributes["weight"] = 0.25f;
    guides.guides[1].attributes["weight"] = 0.75f;
    return guides;
}

TEST(SimMaps, NothingDrivenOrNoGuidesGivesNull) {
    MapRef map;
    map.kind = MapSource::attribute;
    map.source = "weight";
    ParamSet driven;
    driven.set("mass", map);
    EXPECT_EQ(makeSimMaps(ParamSet{}, twoGuides(), nullptr), nullptr);
    EXPECT_EQ(makeSimMaps(driven, GuideSet{}, nullptr), nullptr);
}

TEST(SimMaps, ADrivenParameterFillsItsArrayPerPoint) {
    MapRef map;
    map.kind = MapSource::attribute;
    map.source = "weight";
    ParamSet params;
    params.set("mass", map);
    const std::shared_ptr<const SimMaps> maps = makeSimMaps(params, twoGuides(), nullptr);
    ASSERT_NE(maps, nullptr);
    // mass fills slot 6; the slots of parameters without a map stay empty.
    for (std::size_t i = 0; i < 8; ++i) {
        if (i != 6) {
            EXPECT_TRUE(maps->values[i].empty()) << i;
        }
    }
    // Each guide's weight is repeated for its points, in guide order: three of 0.25, then two of
    // 0.75.
    EXPECT_EQ(maps->values[6], (std::vector<float>{0.25f, 0.25f, 0.25f, 0.75f, 0.75f}));
}

TEST(SimMaps, HashFollowsEveryValueAndLength) {
    SimMaps a;
    a.values[0] = {1.0f, 2.0f, 3.0f};
    SimMaps b = a;
    EXPECT_EQ(a.hash(), b.hash());
    b.values[0][2] = 4.0f;
    EXPECT_NE(a.hash(), b.hash());
    SimMaps c = a;
    c.values[0].pop_back();
    EXPECT_NE(a.hash(), c.hash());
    // The same three numbers in another slot must hash apart, so the slot counts as well as the
    // values.
    SimMaps d;
    d.values[1] = a.values[0];
    EXPECT_NE(a.hash(), d.hash());
}

} // namespace
} // namespace velloran
