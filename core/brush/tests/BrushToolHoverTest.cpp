/*
 * Checks which guide curves the brush tool shows under a resting cursor and when it has to work
 * them out again. The tests change the tool's filter or the hierarchy behind the host, call hover
 * at one pixel, count the curves, and compare tool.hoverCache before and after. That cache stays
 * in the tool between calls, so the order of the hover calls within a test matters.
 */
#include "brush/BrushTool.h"

#include "brushFixtures.h"
#include "brushToolFixtures.h"
#include "guides/GuideHierarchyJson.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

using brushtest::ToolFixture;

// A host over fixed guides, so a test decides which hierarchy object the probe sees.
struct HoverHost : brushtest::ToolHost {
    using ToolHost::ToolHost;
    std::shared_ptr<const GuideHierarchy> shown;
    std::shared_ptr<const GuideHierarchy> sculptedGuides() const override { return shown; }
    int32_t curveSegments() const override { return 1; }
};

struct BrushToolHover : ToolFixture {
    HoverHost hoverHost{session};

    void SetUp() override {
        ToolFixture::SetUp();
        hoverHost.shown = host.guides();
        tool.settings.frontFacingOnly = false;
        tool.settings.brush.level = -1;
    }
    std::vector<std::vector<Vec3f>> hoverAtCentre() { return tool.hover(hoverHost, view, 32, 32); }
};

TEST_F(BrushToolHover, TheCreationToolsShowNothingAndLeaveTheCache) {
    ASSERT_FALSE(hoverAtCentre().empty());
    // Holding the shared pointer keeps this cache object alive, so an equal address later really
    // means the same object.
    const auto cache = tool.hoverCache;
    for (const BrushToolKind kind :
         {BrushToolKind::place, BrushToolKind::draw, BrushToolKind::part, BrushToolKind::flow}) {
        tool.settings.tool = kind;
        EXPECT_TRUE(hoverAtCentre().empty());
        EXPECT_EQ(tool.hoverCache, cache);
    }
}

TEST_F(BrushToolHover, TheFilterFollowsLevelGroupAndSculptNode) {
    struct Row {
        int32_t level;
        std::string group;
        std::string sculptNode;
        std::size_t curves;
    };
    // Level -1 and an empty group let everything through: 8 curves, 4 from each of levels 0 and 1.
    // An unknown group gives no curves and no error.
    for (const Row& row : std::vector<Row>{{-1, "", "", 8},
                                           {0, "", "", 4},
                                           {1, "", "", 4},
                                           {-1, "primary_children", "", 4},
                                           {-1, "nowhere", "", 0},
                                           {1, "primary_children", "s", 4}}) {
        tool.settings.brush.level = row.level;
        tool.settings.brush.group = row.group;
        hoverHost.sculptName = row.sculptNode;
        const auto curves = hoverAtCentre();
        EXPECT_EQ(curves.size(), row.curves) << row.level << " " << row.group;
        // With a sculpt node the level and group settings are overruled: the row asks for level 1
        // and primary_children, yet its 4 candidates are at level 0.
        if (!row.sculptNode.empty()) {
            for (const HierarchyGuide* guide : tool.hoverCache->candidates)
                EXPECT_EQ(hoverHost.shown->groupLevel(guide->group), 0);
        }
    }
}

TEST_F(BrushToolHover, AGuideWeighingExactlyTheThresholdIsLeftOut) {
    tool.settings.radius = 100.0f;
    // A one-number ramp weighs all eight guides alike, so they pass or fail together: 0.05 drops
    // all of them, 0.0501 keeps all 8.
    for (const auto& [weight, curves] : {std::pair{0.05f, 0u}, std::pair{0.0501f, 8u}}) {
        tool.settings.brush.falloff.ramp = std::make_shared<const Ramp>(weight);
        EXPECT_EQ(hoverAtCentre().size(), curves) << weight;
    }
    ToolView sizeless;
    EXPECT_TRUE(tool.hover(hoverHost, sizeless, 32, 32).empty()) << "no projection weighs 0";
    EXPECT_EQ(tool.hoverCache, nullptr) << "a view without size drops the cache";
}

TEST_F(BrushToolHover, MoreThan4000QualifyingGuidesGive4001Curves) {
    auto many = std::make_shared<GuideHierarchy>();
    const uint32_t group = many->addGroup("primary", 0);
    // The 4500 guides form 100 columns by 45 rows only 0.0001 apart, so they all crowd under the
    // cursor and only the cap can lower the count.
    for (int i = 0; i < 4500; ++i) {
        const float x = 0.0001f * static_cast<float>(i % 100), y = 0.0001f * (i / 100);
        many->addGuide(group, {{x, y, 1.0f}, {x, y, 1.2f}}, TubeSpec{});
    }
    hoverHost.shown = many;
    EXPECT_EQ(hoverAtCentre().size(), 4001u);
}

TEST_F(BrushToolHover, ACameraMoveRebuildsTheGridAndAnEditEverything) {
    ASSERT_EQ(hoverAtCentre().size(), 8u);
    const auto cache = tool.hoverCache;
    const ScreenGuideGrid* grid = cache->grid.get();
    const std::vector<Vec3f> curve = cache->curves[0];
    const std::vector<const HierarchyGuide*> candidates = cache->candidates;

    const ToolView turned(brushtest::perspectiveFrom({0.5f, 0.0f, 4.9f}), 64.0, 64.0);
    EXPECT_FALSE(tool.hover(hoverHost, turned, 32, 32).empty());
    EXPECT_EQ(tool.hoverCache, cache) << "the candidates and curves stay";
    EXPECT_NE(tool.hoverCache->grid.get(), grid);
    EXPECT_EQ(tool.hoverCache->candidates, candidates);

    // The edit goes into a copy, since the cache still holds the old hierarchy and tells a change
    // by the object it was given.
    auto edited = std::make_shared<GuideHierarchy>(*hoverHost.shown);
    edited->editGuide(1)->points.back().x += 0.01f;
    hoverHost.shown = edited;
    hoverAtCentre();
    EXPECT_NE(tool.hoverCache, cache) << "another hierarchy is a new cache";
    EXPECT_EQ(tool.hoverCache->guides, edited);
}

} // namespace
} // namespace velloran
